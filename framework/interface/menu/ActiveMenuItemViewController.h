#pragma once
// The enable/disable row's view: an image and a text for each state of the slide watching and the
// button that leaves it. It follows the monitor's "PresentationHelperActiveHasChanged"
// notifications (showing the three controls of the new state, enabling all six) and its buttons
// stop or start the monitor through the application object. The view comes from the nib named
// after this class in the framework's bundle. Main thread.
#include "platform/appkit/ViewController.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {
class Button;
class Control;
class ImageView;
class NotificationObserverToken;
class TextField;
struct Notification;
}

namespace velmora {

class ActiveMenuItemViewController : public platform::ViewController {
public:
    static constexpr const char* buttonActionSelector = "buttonActionWithSender:";

    using ActiveOutlets = std::vector<std::pair<bool, std::weak_ptr<platform::Control>>>;

    ActiveMenuItemViewController(std::string nibName, std::shared_ptr<platform::Bundle> nibBundle);
    ~ActiveMenuItemViewController() override;

    // Registers for the monitor's notifications and lists the six controls.
    void viewDidLoad() override;

    // Applies the state of the monitor that posted; any other notification object changes nothing.
    void presentationHelperActiveHasChanged(const platform::Notification& withNotification);
    // The disable button stops the monitor, the enable button starts it; the sender is disabled
    // in every case.
    void buttonAction(const std::shared_ptr<platform::Object>& sender);

    bool setOutlet(const std::string& name, const std::shared_ptr<platform::Object>& object) override;
    // The buttons' action "buttonActionWithSender:".
    bool tryToPerform(const std::string& selector, const std::shared_ptr<platform::Object>& sender) override;

    std::shared_ptr<platform::ImageView> activeImageView() const { return activeImageView_.lock(); }
    std::shared_ptr<platform::ImageView> inactiveImageView() const { return inactiveImageView_.lock(); }
    std::shared_ptr<platform::TextField> enabledTextField() const { return enabledTextField_.lock(); }
    std::shared_ptr<platform::TextField> disabledTextField() const { return disabledTextField_.lock(); }
    std::shared_ptr<platform::Button> disableButton() const { return disableButton_.lock(); }
    std::shared_ptr<platform::Button> enableButton() const { return enableButton_.lock(); }
    // (showOnActive, control) in the order the state is applied; empty until the view is loaded.
    const ActiveOutlets& activeOutlets() const { return activeOutlets_; }

private:
    std::weak_ptr<platform::ImageView> activeImageView_;
    std::weak_ptr<platform::ImageView> inactiveImageView_;
    std::weak_ptr<platform::TextField> enabledTextField_;
    std::weak_ptr<platform::TextField> disabledTextField_;
    std::weak_ptr<platform::Button> disableButton_;
    std::weak_ptr<platform::Button> enableButton_;
    ActiveOutlets activeOutlets_;
    std::shared_ptr<platform::NotificationObserverToken> observer_;
};

} // namespace velmora

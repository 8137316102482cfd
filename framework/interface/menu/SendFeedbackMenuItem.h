#pragma once
// "Send Feedback...": opens the user-mode feedback form, closing the one it opened before. Main
// thread.
#include "framework/interface/helpdesk/FeedbackMode.h"
#include "framework/interface/menu/MenuItem.h"

#include <functional>

namespace platform {
class WindowController;
}

namespace velmora {

class SendFeedbackMenuItem : public MenuItem {
public:
    static constexpr const char* title = "Send Feedback...";

    // Opens the form in a mode for a sender; the window controller it showed, or null.
    using FormOpener = std::function<std::shared_ptr<platform::WindowController>(
        FeedbackMode mode, const std::shared_ptr<platform::Object>& sender)>;

    // The default opens the feedback form of the framework's bundle.
    explicit SendFeedbackMenuItem(FormOpener opener = defaultOpener());

    static FormOpener defaultOpener();

    // The controller of the form opened last; null at first or when the form could not open.
    const std::shared_ptr<platform::WindowController>& windowController() const { return windowController_; }

    void actionFromMenuItem(const std::shared_ptr<MenuItem>& fromMenuItem) override;

private:
    FormOpener opener_;
    std::shared_ptr<platform::WindowController> windowController_;
};

} // namespace velmora

/*
 * Drives a menu row that shows either its active or its inactive controls. The nib fills the six
 * weak outlets through `setOutlet`, and `viewDidLoad` pairs each one with the state in which it
 * shows. From then on, every active-state notification from the monitor hides or shows them. A
 * button press calls `begin` or `stop` on the app and disables the button until the next
 * notification enables it again.
 */
#include "framework/interface/menu/ActiveMenuItemViewController.h"

#include "framework/core/app/VelmoraApp.h"
#include "framework/core/notifications/VelmoraNotificationNames.h"
#include "framework/presentation/monitor/PresentationChangeEventHandlerProtocol.h"
#include "platform/appkit/Button.h"
#include "platform/appkit/ImageView.h"
#include "platform/appkit/TextField.h"
#include "platform/foundation/NotificationCenter.h"

namespace velmora {

namespace {

// Leaves the outlet untouched and reports false when the object is not of type T.
template <class T>
bool take(std::weak_ptr<T>& outlet, const std::shared_ptr<platform::Object>& object) {
    auto typed = std::dynamic_pointer_cast<T>(object);
    if (!typed) return false;
    outlet = typed;
    return true;
}

} // namespace

ActiveMenuItemViewController::ActiveMenuItemViewController(std::string nibName, std::shared_ptr<platform::Bundle> nibBundle)
    : platform::ViewController(std::move(nibName), std::move(nibBundle)) {}

ActiveMenuItemViewController::~ActiveMenuItemViewController() {
    // The block captures only a weak pointer, but the registration itself must still be removed.
    if (observer_) platform::NotificationCenter::defaultCenter().removeObserver(observer_);
}

void ActiveMenuItemViewController::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    // A weak capture keeps the observer block from keeping the controller alive.
    std::weak_ptr<ActiveMenuItemViewController> weak = sharedAs<ActiveMenuItemViewController>();
    // No queue: the monitor posts from begin() and stop() on the main thread, and the row must be
    // up to date when those calls return.
    observer_ = platform::NotificationCenter::defaultCenter().addObserver(
        VelmoraNotificationNames::PresentationHelperActiveHasChanged(), nullptr, nullptr,
        [weak](const platform::Notification& notification) {
            if (auto self = weak.lock()) self->presentationHelperActiveHasChanged(notification);
        });
    // Built after the outlets are set. The flag says whether the control shows while the helper is
    // active; an outlet that is still empty is stored anyway and skipped later.
    activeOutlets_ = {
        {true, activeImageView()},     {true, enabledTextField()},   {true, disableButton()},
        {false, inactiveImageView()},  {false, disabledTextField()}, {false, enableButton()},
    };
}

void ActiveMenuItemViewController::presentationHelperActiveHasChanged(const platform::Notification& withNotification) {
    // Notifications whose object is not a change monitor are ignored.
    const auto* monitor = dynamic_cast<const PresentationChangeEventHandlerProtocol*>(withNotification.object.get());
    if (!monitor) return;
    const bool isActive = monitor->isActive();
    for (const auto& [showOnActive, outlet] : activeOutlets_) {
        // An outlet the nib left unconnected is skipped.
        auto control = outlet.lock();
        if (!control) continue;
        // For example, when active, the first three entries are shown and the last three hidden.
        control->setHidden(isActive != showOnActive);
        // Re-enables the button that `buttonAction` disabled, whichever state resulted.
        control->setEnabled(true);
    }
}

void ActiveMenuItemViewController::buttonAction(const std::shared_ptr<platform::Object>& sender) {
    const auto app = VelmoraApp::shared();
    const auto disable = disableButton();
    const auto enable = enableButton();
    // Compares object identity, so only the very button in the outlet triggers its action.
    if (sender && disable && sender == disable) {
        if (app) app->stop();
    } else if (sender && enable && sender == enable) {
        if (app) app->begin();
    }
    // Every sender that is a control is disabled, even when the app is null or the sender matched
    // neither button.
    if (auto control = std::dynamic_pointer_cast<platform::Control>(sender)) control->setEnabled(false);
}

bool ActiveMenuItemViewController::tryToPerform(const std::string& selector, const std::shared_ptr<platform::Object>& sender) {
    // Only the button action is handled here; every other selector goes to the base controller.
    if (selector != buttonActionSelector) return platform::ViewController::tryToPerform(selector, sender);
    buttonAction(sender);
    return true;
}

bool ActiveMenuItemViewController::setOutlet(const std::string& name, const std::shared_ptr<platform::Object>& object) {
    if (name == "activeImageView") return take(activeImageView_, object);
    if (name == "inactiveImageView") return take(inactiveImageView_, object);
    if (name == "enabledTextField") return take(enabledTextField_, object);
    if (name == "disabledTextField") return take(disabledTextField_, object);
    if (name == "disableButton") return take(disableButton_, object);
    if (name == "enableButton") return take(enableButton_, object);
    // Names not listed here are left to the base controller.
    return platform::ViewController::setOutlet(name, object);
}

} // namespace velmora

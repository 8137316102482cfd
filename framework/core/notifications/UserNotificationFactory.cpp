/*
 * Builds the banner for a monitor start-or-stop notification and returns null for every other
 * name. Two inputs pick one of three texts: the quitting flag in the notification's user
 * information and the injected activity check. The enabled and disabled banners get a type stored
 * in their user information, so a later click can be matched to an action.
 */
#include "framework/core/notifications/UserNotificationFactory.h"

#include "framework/core/notifications/UserNotificationType.h"
#include "framework/core/notifications/VelmoraNotificationNames.h"

namespace velmora {

std::shared_ptr<platform::UserNotification> UserNotificationFactory::userNotification(
    const platform::Notification& forNotification) const {
    // Null tells the manager that this notification calls for no banner.
    if (forNotification.name != VelmoraNotificationNames::PresentationHelperActiveHasChanged()) return nullptr;

    // Anything but a Boolean true counts as not quitting.
    const bool quitting = forNotification.userInfo.get("isQuiting").boolValue().value_or(false);

    auto notification = std::make_shared<platform::UserNotification>();
    notification->setSoundName(std::string(platform::UserNotification::defaultSoundName));
    // While quitting the banner has no action button and an empty other-button title, so it offers
    // nothing to click.
    notification->setHasActionButton(!quitting);
    notification->setOtherButtonTitle(quitting ? "" : "Close");

    // An empty callback counts as inactive. Active wins over quitting: active and quitting
    // together still give "Helper Enabled".
    const bool active = presentationChangeEventHandlerIsActive_ && presentationChangeEventHandlerIsActive_();
    if (active) {
        notification->setTitle("Helper Enabled");
        notification->setInformativeText("The helper has been enabled.");
        notification->setActionButtonTitle("Disable");
        setUserNotificationType(*notification, UserNotificationType::helperEnabled);
    } else if (quitting) {
        // No type is stored here, so a click on this banner finds no type and the handler ignores
        // it.
        notification->setTitle("Application Shutting Down");
        notification->setInformativeText("The application is shutting down.");
    } else {
        notification->setTitle("Helper Disabled");
        notification->setInformativeText("The helper has been disabled.");
        notification->setActionButtonTitle("Enable");
        setUserNotificationType(*notification, UserNotificationType::helperDisabled);
    }
    return notification;
}

} // namespace velmora

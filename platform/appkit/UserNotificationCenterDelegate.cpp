/*
 * Default answers: no banner while the application is active, and nothing happens on activation.
 */
#include "platform/appkit/UserNotificationCenterDelegate.h"

namespace platform {

bool UserNotificationCenterDelegate::shouldPresent(const std::shared_ptr<UserNotificationCenter>&,
                                                   const std::shared_ptr<UserNotification>&) {
    return false;
}

void UserNotificationCenterDelegate::didActivate(const std::shared_ptr<UserNotificationCenter>&,
                                                 const std::shared_ptr<UserNotification>&) {}

} // namespace platform

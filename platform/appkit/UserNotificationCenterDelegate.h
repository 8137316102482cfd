#pragma once
// What the user-notification center asks and tells its delegate. Main thread only.
#include <memory>

namespace platform {

class UserNotification;
class UserNotificationCenter;

class UserNotificationCenterDelegate {
public:
    UserNotificationCenterDelegate() = default;
    virtual ~UserNotificationCenterDelegate() = default;
    UserNotificationCenterDelegate(const UserNotificationCenterDelegate&) = delete;
    UserNotificationCenterDelegate& operator=(const UserNotificationCenterDelegate&) = delete;

    // Asked while this application is the active one: show the banner anyway? Default: no.
    virtual bool shouldPresent(const std::shared_ptr<UserNotificationCenter>& center,
                               const std::shared_ptr<UserNotification>& notification);
    // The user clicked the banner or its action button; the notification's activationType() says
    // which.
    virtual void didActivate(const std::shared_ptr<UserNotificationCenter>& center,
                             const std::shared_ptr<UserNotification>& notification);
};

} // namespace platform

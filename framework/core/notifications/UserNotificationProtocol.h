/*
 * Defines a narrow, read-only view of a clicked notification: its stored type and how it was
 * activated. PlatformUserNotification adapts a shared platform notification to that view by
 * passing each question to it. The handler therefore depends only on the two answers, not on the
 * platform class.
 */
#pragma once
// What acting on a clicked user notification needs of it. Main thread.
#include "framework/core/notifications/UserNotificationType.h"

#include "platform/appkit/UserNotification.h"

#include <memory>
#include <optional>

namespace velmora {

class UserNotificationProtocol {
public:
    virtual ~UserNotificationProtocol() = default;
    UserNotificationProtocol(const UserNotificationProtocol&) = delete;
    UserNotificationProtocol& operator=(const UserNotificationProtocol&) = delete;

    // None when the notification carries no valid type entry.
    virtual std::optional<UserNotificationType> type() const = 0;
    virtual platform::UserNotificationActivationType activationType() const = 0;

protected:
    UserNotificationProtocol() = default;
};

// A platform user notification seen through UserNotificationProtocol.
class PlatformUserNotification final : public UserNotificationProtocol {
public:
    explicit PlatformUserNotification(std::shared_ptr<const platform::UserNotification> notification)
        : notification_(std::move(notification)) {}

    // Reads the user information on every call, so later changes show. The pointer is
    // dereferenced, so a null notification must not be wrapped.
    std::optional<UserNotificationType> type() const override { return userNotificationType(*notification_); }
    platform::UserNotificationActivationType activationType() const override {
        return notification_->activationType();
    }

private:
    const std::shared_ptr<const platform::UserNotification> notification_;
};

} // namespace velmora

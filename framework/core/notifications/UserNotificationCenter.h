/*
 * Declares an abstract place to deliver user notifications, with a delegate slot that is told
 * about clicks, and one concrete form that passes every call on unchanged to a platform center.
 * Callers hold the abstract type, so another center can stand in for the platform one.
 * PlatformUserNotificationCenter keeps a shared pointer to the center it is given, or to the
 * platform default center when none is passed. It routes deliver, delegate and setDelegate
 * straight to that center.
 */
#pragma once
// Where user notifications are delivered, and who is told about clicks on them. Main thread.
#include "platform/appkit/UserNotification.h"
#include "platform/appkit/UserNotificationCenter.h"
#include "platform/appkit/UserNotificationCenterDelegate.h"

#include <memory>

namespace velmora {

class UserNotificationCenter {
public:
    virtual ~UserNotificationCenter() = default;
    UserNotificationCenter(const UserNotificationCenter&) = delete;
    UserNotificationCenter& operator=(const UserNotificationCenter&) = delete;

    virtual void deliver(const std::shared_ptr<platform::UserNotification>& notification) = 0;
    // Held without ownership.
    virtual std::shared_ptr<platform::UserNotificationCenterDelegate> delegate() const = 0;
    // The delegate comes in as a weak pointer, so setting it does not keep it alive; its owner
    // must.
    virtual void setDelegate(std::weak_ptr<platform::UserNotificationCenterDelegate> delegate) = 0;

protected:
    UserNotificationCenter() = default;
};

// The system's center (banners on the desktop) behind the interface.
class PlatformUserNotificationCenter final : public UserNotificationCenter {
public:
    explicit PlatformUserNotificationCenter(
        std::shared_ptr<platform::UserNotificationCenter> center = platform::UserNotificationCenter::defaultCenter())
        : center_(std::move(center)) {}

    void deliver(const std::shared_ptr<platform::UserNotification>& notification) override {
        center_->deliver(notification);
    }
    std::shared_ptr<platform::UserNotificationCenterDelegate> delegate() const override { return center_->delegate(); }
    void setDelegate(std::weak_ptr<platform::UserNotificationCenterDelegate> delegate) override {
        center_->setDelegate(std::move(delegate));
    }

private:
    // Shared and const, so the wrapped platform center lives at least as long as this wrapper and
    // is never swapped.
    const std::shared_ptr<platform::UserNotificationCenter> center_;
};

} // namespace velmora

/*
 * Keeps every notification given to `deliver` in `delivered`, in order, and passes none of them
 * on. The delegate is held weakly and reads as null once its owner has released it.
 */
#pragma once
// A user-notification center that keeps what it was given to deliver. Main thread.
#include "framework/core/notifications/UserNotificationCenter.h"

#include <memory>
#include <vector>

namespace velmora::testing {

class FakeUserNotificationCenter final : public UserNotificationCenter {
public:
    void deliver(const std::shared_ptr<platform::UserNotification>& notification) override {
        delivered.push_back(notification);
    }
    std::shared_ptr<platform::UserNotificationCenterDelegate> delegate() const override { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<platform::UserNotificationCenterDelegate> delegate) override {
        delegate_ = std::move(delegate);
    }

    std::vector<std::shared_ptr<platform::UserNotification>> delivered;

private:
    std::weak_ptr<platform::UserNotificationCenterDelegate> delegate_;
};

} // namespace velmora::testing

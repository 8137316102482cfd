#pragma once
// Delivers user notifications as banners on the desktop. A banner is shown unless this
// application is the active one and the delegate does not ask for it. A click on a banner (or its
// action button) on the desktop reaches the delegate's didActivate() on the main queue; the
// other (close) button only dismisses it. Main thread only.
#include "platform/foundation/Object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class UserNotification;
class UserNotificationCenterDelegate;
enum class UserNotificationActivationType : int;

class UserNotificationCenter : public Object, public std::enable_shared_from_this<UserNotificationCenter> {
public:
    // The process's center; never destroyed.
    static std::shared_ptr<UserNotificationCenter> defaultCenter();

    std::shared_ptr<UserNotificationCenterDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<UserNotificationCenterDelegate> delegate) { delegate_ = std::move(delegate); }

    void deliver(const std::shared_ptr<UserNotification>& notification);
    // Delivered notifications, oldest first.
    const std::vector<std::shared_ptr<UserNotification>>& deliveredNotifications() const { return delivered_; }

private:
    UserNotificationCenter() = default;
    void installClickHandler();
    // A click the desktop reported, on the main queue; `activation` none = the close button.
    void bannerClicked(const std::string& identifier, UserNotificationActivationType activation);

    std::weak_ptr<UserNotificationCenterDelegate> delegate_;
    std::vector<std::shared_ptr<UserNotification>> delivered_;
    std::uint64_t nextIdentifier_ = 1;
};

} // namespace platform

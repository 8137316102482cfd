#pragma once
// Turns the monitor's "PresentationHelperActiveHasChanged" into the user notification to show:
// "Helper Enabled", "Helper Disabled" or, while quitting, "Application Shutting Down". Main thread.
#include "platform/appkit/UserNotification.h"
#include "platform/foundation/NotificationCenter.h"

#include <functional>
#include <memory>

namespace velmora {

class UserNotificationFactoryProtocol {
public:
    virtual ~UserNotificationFactoryProtocol() = default;
    UserNotificationFactoryProtocol(const UserNotificationFactoryProtocol&) = delete;
    UserNotificationFactoryProtocol& operator=(const UserNotificationFactoryProtocol&) = delete;

    // Null for notifications that call for no user notification.
    virtual std::shared_ptr<platform::UserNotification> userNotification(
        const platform::Notification& forNotification) const = 0;

protected:
    UserNotificationFactoryProtocol() = default;
};

class UserNotificationFactory final : public UserNotificationFactoryProtocol {
public:
    // Asked at every notification whether the slide-change monitor is active.
    explicit UserNotificationFactory(std::function<bool()> presentationChangeEventHandlerIsActive)
        : presentationChangeEventHandlerIsActive_(std::move(presentationChangeEventHandlerIsActive)) {}

    std::shared_ptr<platform::UserNotification> userNotification(
        const platform::Notification& forNotification) const override;

private:
    const std::function<bool()> presentationChangeEventHandlerIsActive_;
};

} // namespace velmora

#pragma once
// Acts on a clicked user notification: the action button of "Helper Enabled" stops the
// slide-change monitor, that of "Helper Disabled" starts it; other clicks do nothing. Main thread.
#include "framework/core/notifications/UserNotificationProtocol.h"

#include "platform/foundation/Object.h"

#include <functional>
#include <memory>

namespace velmora {

class VelmoraAppProtocol;

class UserNotificationHandlerProtocol {
public:
    virtual ~UserNotificationHandlerProtocol() = default;
    UserNotificationHandlerProtocol(const UserNotificationHandlerProtocol&) = delete;
    UserNotificationHandlerProtocol& operator=(const UserNotificationHandlerProtocol&) = delete;

    virtual void handle(const std::shared_ptr<platform::Object>& sender,
                        const UserNotificationProtocol& didActivate) const = 0;

protected:
    UserNotificationHandlerProtocol() = default;
};

class UserNotificationHandler final : public UserNotificationHandlerProtocol {
public:
    // Gives the application object to act on; null means there is none to act on.
    explicit UserNotificationHandler(std::function<std::shared_ptr<VelmoraAppProtocol>()> velmoraAppFactory)
        : velmoraAppFactory_(std::move(velmoraAppFactory)) {}

    void handle(const std::shared_ptr<platform::Object>& sender,
                const UserNotificationProtocol& didActivate) const override;

private:
    const std::function<std::shared_ptr<VelmoraAppProtocol>()> velmoraAppFactory_;
};

} // namespace velmora

#pragma once
// Shows a user notification for every start and stop of the slide-change monitor and acts on
// clicks on them. Listens on an in-process center, delivers to a user-notification center and is
// that center's delegate. Removes its registrations when destroyed. Main thread.
#include "framework/core/notifications/UserNotificationCenter.h"
#include "framework/core/notifications/UserNotificationFactory.h"
#include "framework/core/notifications/UserNotificationHandler.h"

#include "platform/appkit/UserNotificationCenterDelegate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

class UserNotificationManagerProtocol {
public:
    virtual ~UserNotificationManagerProtocol() = default;
    UserNotificationManagerProtocol(const UserNotificationManagerProtocol&) = delete;
    UserNotificationManagerProtocol& operator=(const UserNotificationManagerProtocol&) = delete;

protected:
    UserNotificationManagerProtocol() = default;
};

class UserNotificationManager final : public platform::Object,
                                      public platform::UserNotificationCenterDelegate,
                                      public UserNotificationManagerProtocol,
                                      public std::enable_shared_from_this<UserNotificationManager> {
public:
    // Empty arguments take the defaults: a factory and a handler over VelmoraApp::shared()'s
    // monitor, and the one name "PresentationHelperActiveHasChanged". `notificationCenter` must
    // outlive the manager.
    static std::shared_ptr<UserNotificationManager> make(
        platform::NotificationCenter& notificationCenter, std::shared_ptr<UserNotificationCenter> userNotificationCenter,
        std::shared_ptr<const UserNotificationFactoryProtocol> userNotificationFactory = nullptr,
        std::shared_ptr<const UserNotificationHandlerProtocol> userNotificationHandler = nullptr,
        std::optional<std::vector<std::string>> notificationNames = std::nullopt);
    ~UserNotificationManager() override;

    // Delivers the user notification the factory makes for `forNotification`, if any.
    void deliverUserNotification(const platform::Notification& forNotification);

    // Banners show also while this application is the active one.
    bool shouldPresent(const std::shared_ptr<platform::UserNotificationCenter>& center,
                       const std::shared_ptr<platform::UserNotification>& notification) override;
    void didActivate(const std::shared_ptr<platform::UserNotificationCenter>& center,
                     const std::shared_ptr<platform::UserNotification>& notification) override;

    const std::shared_ptr<const UserNotificationFactoryProtocol>& userNotificationFactory() const {
        return userNotificationFactory_;
    }
    const std::shared_ptr<const UserNotificationHandlerProtocol>& userNotificationHandler() const {
        return userNotificationHandler_;
    }

private:
    UserNotificationManager(platform::NotificationCenter& notificationCenter,
                            std::shared_ptr<UserNotificationCenter> userNotificationCenter,
                            std::shared_ptr<const UserNotificationFactoryProtocol> userNotificationFactory,
                            std::shared_ptr<const UserNotificationHandlerProtocol> userNotificationHandler);

    const std::shared_ptr<const UserNotificationFactoryProtocol> userNotificationFactory_;
    platform::NotificationCenter* const notificationCenter_;
    const std::shared_ptr<UserNotificationCenter> userNotificationCenter_;
    const std::shared_ptr<const UserNotificationHandlerProtocol> userNotificationHandler_;
    std::vector<std::shared_ptr<platform::NotificationObserverToken>> observers_;
};

class UserNotificationManagerFactoryProtocol {
public:
    virtual ~UserNotificationManagerFactoryProtocol() = default;
    UserNotificationManagerFactoryProtocol(const UserNotificationManagerFactoryProtocol&) = delete;
    UserNotificationManagerFactoryProtocol& operator=(const UserNotificationManagerFactoryProtocol&) = delete;

    virtual std::shared_ptr<UserNotificationManagerProtocol> userNotificationManager(
        std::shared_ptr<UserNotificationCenter> withUserNotificationCenter,
        platform::NotificationCenter& withNotificationCenter) const = 0;

protected:
    UserNotificationManagerFactoryProtocol() = default;
};

class UserNotificationManagerFactory final : public UserNotificationManagerFactoryProtocol {
public:
    UserNotificationManagerFactory() = default;

    std::shared_ptr<UserNotificationManagerProtocol> userNotificationManager(
        std::shared_ptr<UserNotificationCenter> withUserNotificationCenter,
        platform::NotificationCenter& withNotificationCenter) const override;
};

} // namespace velmora

/*
 * Connects an in-process notification center to a user-notification center. make fills in a
 * default factory, handler and name list, builds the manager and registers one observer per name.
 * Each observer hands its notification to the factory and delivers any banner it returns. make
 * then installs the manager as the user-notification center's delegate, so clicks come back
 * through didActivate to the handler. The destructor removes every registration, which is why the
 * notification center must outlive the manager.
 */
#include "framework/core/notifications/UserNotificationManager.h"

#include "framework/core/app/VelmoraApp.h"
#include "framework/core/notifications/VelmoraNotificationNames.h"

#include "framework/presentation/monitor/PresentationChangeEventHandlerProtocol.h"

namespace velmora {

namespace {

// Without an application object there is no monitor, so nothing is active.
bool sharedMonitorIsActive() {
    // Used as the default factory's activity check; the application object is looked up on every
    // call, so a later change to it is seen.
    auto app = VelmoraApp::shared();
    if (!app) return false;
    auto monitor = app->presentationChangeEventHandler();
    return monitor && monitor->isActive();
}

} // namespace

// Private, so a manager exists only through make, which gives it shared ownership before observers
// and the delegate refer to it weakly.
UserNotificationManager::UserNotificationManager(
    platform::NotificationCenter& notificationCenter, std::shared_ptr<UserNotificationCenter> userNotificationCenter,
    std::shared_ptr<const UserNotificationFactoryProtocol> userNotificationFactory,
    std::shared_ptr<const UserNotificationHandlerProtocol> userNotificationHandler)
    : userNotificationFactory_(std::move(userNotificationFactory)), notificationCenter_(&notificationCenter),
      userNotificationCenter_(std::move(userNotificationCenter)),
      userNotificationHandler_(std::move(userNotificationHandler)) {}

std::shared_ptr<UserNotificationManager> UserNotificationManager::make(
    platform::NotificationCenter& notificationCenter, std::shared_ptr<UserNotificationCenter> userNotificationCenter,
    std::shared_ptr<const UserNotificationFactoryProtocol> userNotificationFactory,
    std::shared_ptr<const UserNotificationHandlerProtocol> userNotificationHandler,
    std::optional<std::vector<std::string>> notificationNames) {
    // An explicitly empty name vector stays empty, so no observer is registered and no banner is
    // ever delivered.
    if (!userNotificationFactory) userNotificationFactory = std::make_shared<UserNotificationFactory>(sharedMonitorIsActive);
    if (!userNotificationHandler)
        userNotificationHandler = std::make_shared<UserNotificationHandler>(
            []() -> std::shared_ptr<VelmoraAppProtocol> { return VelmoraApp::shared(); });
    if (!notificationNames)
        notificationNames = std::vector<std::string>{VelmoraNotificationNames::PresentationHelperActiveHasChanged()};

    // Plain new rather than make_shared, because make_shared cannot reach the private constructor.
    std::shared_ptr<UserNotificationManager> manager(new UserNotificationManager(
        notificationCenter, std::move(userNotificationCenter), std::move(userNotificationFactory),
        std::move(userNotificationHandler)));

    // Synchronous on the posting thread. The blocks hold the manager weakly: it removes them when
    // it goes, and a delivery racing with that finds nothing to do.
    std::weak_ptr<UserNotificationManager> weakManager = manager;
    for (const auto& name : *notificationNames) {
        manager->observers_.push_back(
            notificationCenter.addObserver(name, nullptr, nullptr, [weakManager](const platform::Notification& note) {
                if (auto strong = weakManager.lock()) strong->deliverUserNotification(note);
            }));
    }
    // The shared pointer converts to the weak delegate pointer, so the center does not keep the
    // manager alive. With no center, this step is skipped and deliveries are dropped.
    if (manager->userNotificationCenter_) manager->userNotificationCenter_->setDelegate(manager);
    return manager;
}

UserNotificationManager::~UserNotificationManager() {
    // Tokens are removed in reverse order of registration until none are left.
    while (!observers_.empty()) {
        notificationCenter_->removeObserver(observers_.back());
        observers_.pop_back();
    }
}

void UserNotificationManager::deliverUserNotification(const platform::Notification& forNotification) {
    auto notification = userNotificationFactory_->userNotification(forNotification);
    // Nothing is shown when the factory returns null or there is no center.
    if (notification && userNotificationCenter_) userNotificationCenter_->deliver(notification);
}

bool UserNotificationManager::shouldPresent(const std::shared_ptr<platform::UserNotificationCenter>&,
                                            const std::shared_ptr<platform::UserNotification>&) {
    return true;
}

void UserNotificationManager::didActivate(const std::shared_ptr<platform::UserNotificationCenter>& center,
                                          const std::shared_ptr<platform::UserNotification>& notification) {
    // The wrapper lives only for this call, and the center is passed on as the sender.
    if (!notification) return;
    userNotificationHandler_->handle(center, PlatformUserNotification(notification));
}

std::shared_ptr<UserNotificationManagerProtocol> UserNotificationManagerFactory::userNotificationManager(
    std::shared_ptr<UserNotificationCenter> withUserNotificationCenter,
    platform::NotificationCenter& withNotificationCenter) const {
    // Uses the default factory, handler and name list.
    return UserNotificationManager::make(withNotificationCenter, std::move(withUserNotificationCenter));
}

} // namespace velmora

/*
 * Turns an action-button click on a typed notification into a start or stop of the application's
 * monitor.
 */
#include "framework/core/notifications/UserNotificationHandler.h"

#include "framework/core/app/VelmoraAppProtocol.h"

namespace velmora {

void UserNotificationHandler::handle(const std::shared_ptr<platform::Object>&,
                                     const UserNotificationProtocol& didActivate) const {
    auto type = didActivate.type();
    // An untyped notification, any other activation kind, and a missing factory or application
    // each end the call quietly.
    if (!type) return;
    if (didActivate.activationType() != platform::UserNotificationActivationType::actionButtonClicked) return;
    auto app = velmoraAppFactory_ ? velmoraAppFactory_() : nullptr;
    if (!app) return;
    switch (*type) {
    case UserNotificationType::helperEnabled: app->stop(); break;
    case UserNotificationType::helperDisabled: app->begin(); break;
    }
}

} // namespace velmora

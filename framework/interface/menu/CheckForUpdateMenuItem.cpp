/*
 * Makes the item its own action handler: choosing it calls the Updater function for the current
 * update manager and passes the item as sender. When the function is empty or returns null, the
 * application's error handler, if both exist, records a no-updater error instead.
 */
#include "framework/interface/menu/CheckForUpdateMenuItem.h"

#include "framework/core/app/VelmoraApp.h"
#include "framework/core/errors/ErrorHandlerProtocol.h"
#include "framework/interface/updates/UpdateManagerProtocol.h"

namespace velmora {

CheckForUpdateMenuItem::CheckForUpdateMenuItem(Updater updater)
    : platform::MenuItem(title, ""), updater_(std::move(updater)) {
    // The item owns the handler, so `this` outlives it.
    setAction(actionSelector, [this](const std::shared_ptr<platform::MenuItem>& sender) {
        updateActionFromMenuItem(sender);
    });
}

CheckForUpdateMenuItem::Updater CheckForUpdateMenuItem::defaultUpdater() {
    return []() -> std::shared_ptr<UpdateManagerProtocol> {
        auto app = VelmoraApp::shared();
        return app ? app->updater() : nullptr;
    };
}

void CheckForUpdateMenuItem::updateActionFromMenuItem(const std::shared_ptr<platform::MenuItem>&) {
    // The item must already be held by a shared_ptr, as makeMenuItem arranges, or shared_from_this
    // fails.
    auto self = std::static_pointer_cast<platform::MenuItem>(shared_from_this());
    if (auto manager = updater_ ? updater_() : nullptr) {
        manager->checkForUpdates(self);
        return;
    }
    if (auto app = VelmoraApp::shared())
        if (auto errors = app->errorHandler()) errors->track(VelmoraError::noUpdaterAvailable());
}

} // namespace velmora

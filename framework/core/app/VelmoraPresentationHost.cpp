/*
 * Answers presentation tracking by looking up VelmoraApp::shared() afresh on every call and
 * forwarding to it, so it returns null or false while no application object has been published.
 */
#include "framework/core/app/VelmoraPresentationHost.h"

#include "framework/core/app/VelmoraApp.h"
#include "framework/display/manager/PollWindowManagerProtocol.h"

namespace velmora {

std::shared_ptr<const LoggerProtocol> VelmoraPresentationHost::logger() const {
    auto app = VelmoraApp::shared();
    return app ? app->logger() : nullptr;
}

std::shared_ptr<PresentationChangeEventHandlerProtocol> VelmoraPresentationHost::presentationChangeEventHandler() const {
    auto app = VelmoraApp::shared();
    return app ? app->presentationChangeEventHandler() : nullptr;
}

bool VelmoraPresentationHost::isPollWindowSetOpen() const {
    auto app = VelmoraApp::shared();
    auto manager = app ? app->pollWindowManager() : nullptr;
    // Also false when the application object exists but has no poll window manager.
    return manager && manager->isWindowSetOpen();
}

} // namespace velmora

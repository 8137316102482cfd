/*
 * Forwards the logger and monitor lookups to the published application object; each call looks it
 * up anew and returns null while none is published.
 */
#include "framework/core/VelmoraPresentationHost.h"

#include "framework/core/VelmoraApp.h"

namespace velmora {

std::shared_ptr<const LoggerProtocol> VelmoraPresentationHost::logger() const {
    auto app = VelmoraApp::shared();
    return app ? app->logger() : nullptr;
}

std::shared_ptr<PresentationChangeEventHandlerProtocol> VelmoraPresentationHost::presentationChangeEventHandler() const {
    auto app = VelmoraApp::shared();
    return app ? app->presentationChangeEventHandler() : nullptr;
}

} // namespace velmora

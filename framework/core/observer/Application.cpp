/*
 * Prefers the main process's application object and falls back to the observer's.
 */
#include "framework/core/observer/Application.h"

#include "framework/core/app/VelmoraApp.h"
#include "framework/core/observer/ObserverApp.h"

namespace velmora {

std::shared_ptr<BaseAppProtocol> Application::shared() {
    if (auto main = VelmoraApp::shared()) return main;
    return ObserverApp::shared();
}

} // namespace velmora

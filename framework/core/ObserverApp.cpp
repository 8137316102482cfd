/*
 * Observer mode only makes the process an accessory application, with no Dock icon, and does
 * nothing else.
 */
#include "framework/core/ObserverApp.h"

#include "platform/appkit/Application.h"

namespace velmora {

void ObserverApp::launch(const platform::Notification&, const std::shared_ptr<platform::RunningApplication>&) {
    platform::Application::shared()->setActivationPolicy(platform::ApplicationActivationPolicy::accessory);
}

} // namespace velmora

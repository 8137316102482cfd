#include "framework/core/observer/ObserverApp.h"

#include "framework/core/logging/AppLogger.h"
#include "framework/core/observer/Observer.h"

#include "platform/appkit/Application.h"
#include "platform/appkit/RunningApplication.h"

namespace velmora {

namespace {

void watchedInstanceEnded() {
    platform::Application::shared()->terminate(nullptr);
}

} // namespace

void ObserverApp::launch(const platform::Notification&,
                         const std::shared_ptr<platform::RunningApplication>& forRunningApplication) {
    platform::Application::shared()->setActivationPolicy(platform::ApplicationActivationPolicy::accessory);
    if (!forRunningApplication) return;
    // Held for the life of the process: the registration must outlive this call.
    static const auto* watch = new std::pair(forRunningApplication, std::make_shared<Observer>(watchedInstanceEnded));
    AppLogger().log(LogLevel::debug, *watch->second,
                    "watching the main instance (pid " + std::to_string(forRunningApplication->processIdentifier()) + ")");
    watch->first->addObserver(watch->second, platform::RunningApplication::isTerminatedKey);
    // It may have ended before we registered; its change is then already behind us.
    if (watch->first->isTerminated()) watchedInstanceEnded();
}

} // namespace velmora

/*
 * Forwards the crash-mode form's relaunch and quit to whichever observer object
 * ObserverApp::shared() holds at the time of each call; install() registers one process-wide
 * instance as the form's recovery provider.
 */
#include "framework/core/observer/ObserverRecovery.h"

#include "framework/core/observer/ObserverApp.h"
#include "framework/interface/feedback/FeedbackEnvironment.h"

namespace velmora {

void ObserverRecovery::install() {
    // Never destroyed: the form may ask until the process exits.
    static const auto* recovery = new std::shared_ptr<ObserverRecovery>(std::make_shared<ObserverRecovery>());
    FeedbackEnvironment::setRecoveryProvider([] { return std::static_pointer_cast<FeedbackRecoveryProtocol>(*recovery); });
}

bool ObserverRecovery::relaunchApplication(const std::shared_ptr<platform::Object>& sender) {
    // The cast is needed because the outcome is read through isWatchingRunningInstance, which the
    // protocol lacks; false means no observer, or a relaunch that left nothing live to watch.
    auto observer = std::dynamic_pointer_cast<ObserverApp>(ObserverApp::shared());
    if (!observer) return false;
    observer->relaunchApplication(sender);
    return observer->isWatchingRunningInstance();
}

void ObserverRecovery::quit(const std::shared_ptr<platform::Object>& sender) {
    // Quit is part of the protocol, so no cast is needed.
    if (auto observer = ObserverApp::shared()) observer->quit(sender);
}

} // namespace velmora

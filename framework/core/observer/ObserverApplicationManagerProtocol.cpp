#include "framework/core/observer/ObserverApplicationManagerProtocol.h"

#include "platform/appkit/InstanceRoles.h"
#include "platform/appkit/RunningApplication.h"

namespace velmora {

std::shared_ptr<platform::RunningApplication> ObserverApplicationManagerProtocol::requestObserverApplication() const {
    if (auto pid = observerApplicationSourcePid()) {
        if (auto adopted = findObserverApplication(*pid)) return adopted;
    }
    // An observer left without a main instance is taken up rather than joined by a second one.
    if (auto lone = platform::InstanceRoles::claimedObserver())
        if (auto adopted = findObserverApplication(lone->processIdentifier())) return adopted;
    return launchObserverApplication();
}

} // namespace velmora

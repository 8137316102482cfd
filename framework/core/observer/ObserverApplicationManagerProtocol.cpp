#include "framework/core/observer/ObserverApplicationManagerProtocol.h"

namespace velmora {

std::shared_ptr<platform::RunningApplication> ObserverApplicationManagerProtocol::requestObserverApplication() const {
    if (auto pid = observerApplicationSourcePid()) {
        if (auto adopted = findObserverApplication(*pid)) return adopted;
    }
    return launchObserverApplication();
}

} // namespace velmora

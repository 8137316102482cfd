#include "framework/presentation/host/PresentationHost.h"

#include <mutex>

namespace velmora {

namespace {

struct Registration {
    std::mutex mutex;
    std::shared_ptr<const PresentationHostProtocol> host;
};

// Leaked: ticks may still look the host up while the process exits.
Registration& registration() {
    static auto* instance = new Registration;
    return *instance;
}

} // namespace

void PresentationHost::registerHost(std::shared_ptr<const PresentationHostProtocol> host) {
    auto& shared = registration();
    std::lock_guard lock(shared.mutex);
    shared.host = std::move(host);
}

std::shared_ptr<const PresentationHostProtocol> PresentationHost::registered() {
    auto& shared = registration();
    std::lock_guard lock(shared.mutex);
    return shared.host;
}

} // namespace velmora

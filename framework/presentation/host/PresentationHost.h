#pragma once
// Where presentation tracking finds the running application object. The application registers
// its host once at launch; before that, and in the observer process, there is none and every
// lookup through it gives nothing (no log record, no monitor, no open window set).
#include "framework/presentation/host/PresentationHostProtocol.h"

#include <memory>

namespace velmora {

class PresentationHost {
public:
    PresentationHost() = delete;

    // Any thread.
    static void registerHost(std::shared_ptr<const PresentationHostProtocol> host);
    static std::shared_ptr<const PresentationHostProtocol> registered();

    // `injected` when given, else the registered host (possibly null).
    static std::shared_ptr<const PresentationHostProtocol> resolve(
        const std::shared_ptr<const PresentationHostProtocol>& injected) {
        return injected ? injected : registered();
    }
};

} // namespace velmora

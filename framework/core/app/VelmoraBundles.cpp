#include "framework/core/app/VelmoraBundles.h"

#include "platform/foundation/Bundle.h"

namespace velmora {

const std::shared_ptr<platform::Bundle>& VelmoraBundles::framework() {
    // The bundle that holds this very function's code. Leaked: read by threads until exit.
    static const auto* bundle = new std::shared_ptr<platform::Bundle>([] {
        auto found = platform::Bundle::containingAddress(reinterpret_cast<const void*>(&VelmoraBundles::framework));
        return found ? found : platform::Bundle::main();
    }());
    return *bundle;
}

} // namespace velmora

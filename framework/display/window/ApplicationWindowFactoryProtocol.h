#pragma once
// Accepts or refuses one window-list entry.
#include "framework/display/window/ApplicationWindowProtocol.h"
#include "platform/foundation/Value.h"

#include <memory>

namespace velmora {

class ApplicationWindowFactoryProtocol {
public:
    ApplicationWindowFactoryProtocol() = default;
    ApplicationWindowFactoryProtocol(const ApplicationWindowFactoryProtocol&) = delete;
    ApplicationWindowFactoryProtocol& operator=(const ApplicationWindowFactoryProtocol&) = delete;
    virtual ~ApplicationWindowFactoryProtocol() = default;

    // Null when the entry is refused.
    virtual std::shared_ptr<const ApplicationWindowProtocol> applicationWindow(
        const platform::Dictionary& fromDictionary) const = 0;
};

} // namespace velmora

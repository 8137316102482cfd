#pragma once
// A running application that a slide-show command can be sent to: it can be brought to the front.
#include "framework/presentation/source/ActiveApplicationProtocol.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace velmora {

class ActivatableApplicationProtocol : public ActiveApplicationProtocol {
public:
    // Makes it the active application, without options.
    virtual void activate() const = 0;
};

// The running application with a process identifier; null when none runs.
using RunningApplicationLookup = std::function<std::shared_ptr<const ActivatableApplicationProtocol>(std::int32_t)>;

} // namespace velmora

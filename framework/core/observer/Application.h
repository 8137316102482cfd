#pragma once
// One way for code that runs in both processes (the main instance and the observer) to reach
// the application object of the process it runs in. Main thread.
#include "framework/core/app/BaseAppProtocol.h"

#include <memory>

namespace velmora {

struct Application {
    Application() = delete;

    // The main application object when it is set, else the observer-mode one; null when
    // neither exists (before either launch path has run).
    static std::shared_ptr<BaseAppProtocol> shared();
};

} // namespace velmora

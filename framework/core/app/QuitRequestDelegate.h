#pragma once
// The main instance's application delegate. A termination request that did not come through
// quit(_:) (SIGTERM or SIGINT, the desktop's quit request) is turned into quit(_:) on a later
// main-queue turn, so the observer process is ended first there too. Main thread.
#include "platform/appkit/ApplicationDelegate.h"

#include <memory>

namespace velmora {

class QuitRequestDelegate final : public platform::ApplicationDelegate {
public:
    // The process's delegate; never destroyed, since the application holds it weakly.
    static std::shared_ptr<QuitRequestDelegate> shared();

    platform::ApplicationTerminateReply applicationShouldTerminate(
        const std::shared_ptr<platform::Application>& sender) override;
};

} // namespace velmora

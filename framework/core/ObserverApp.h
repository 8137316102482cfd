#pragma once
// Observer mode: this process watches another instance of the bundle (the main instance) instead
// of launching as one. Main thread.
#include "platform/foundation/NotificationCenter.h"

#include <memory>

namespace platform {
class RunningApplication;
}

namespace velmora {

class ObserverApp {
public:
    ObserverApp() = delete;

    // Enters observer mode for `forRunningApplication`: no Dock icon. The watchdog that reacts
    // to the main instance's end is not part of this build yet, so the process stays idle until
    // it is asked to quit.
    static void launch(const platform::Notification& withNotification,
                       const std::shared_ptr<platform::RunningApplication>& forRunningApplication);
};

} // namespace velmora

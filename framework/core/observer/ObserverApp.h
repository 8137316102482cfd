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

    // Enters observer mode for `forRunningApplication`: no Dock icon, and the process watches that
    // instance. The feedback form that should follow the main instance's end is not part of this
    // build yet, so for now the observer quits when the instance it watches has ended (however it
    // ended), and never outlives it.
    static void launch(const platform::Notification& withNotification,
                       const std::shared_ptr<platform::RunningApplication>& forRunningApplication);
};

} // namespace velmora

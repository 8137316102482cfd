#pragma once
// What the observer process's application object offers beyond the common application interface:
// the crash-mode feedback form relaunches the main application through it. Main thread.
#include "framework/core/app/BaseAppProtocol.h"

namespace velmora {

class ObserverAppProtocol : public BaseAppProtocol {
public:
    // Starts the main application again, which adopts this process as its observer.
    virtual void relaunchApplication(std::shared_ptr<platform::Object> sender) = 0;

protected:
    ObserverAppProtocol() = default;
};

} // namespace velmora

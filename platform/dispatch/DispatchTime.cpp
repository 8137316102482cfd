#include "platform/dispatch/DispatchTime.h"

#include "platform/dispatch/DispatchContext.h"
#include "platform/dispatch/ManualQueue.h"

#include <chrono>

namespace platform {

DispatchTime DispatchTime::now() {
    if (dispatch::backendKind() == dispatch::BackendKind::manual) {
        return {dispatch::ManualScheduler::shared().now()};
    }
    return {std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count()};
}

} // namespace platform

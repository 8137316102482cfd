/*
 * make() returns a dispatch::TimerSource bound to the given queue, behind the abstract timer
 * interface.
 */
#include "platform/dispatch/DispatchSourceTimer.h"

#include "platform/dispatch/TimerSource.h"

namespace platform {

std::shared_ptr<DispatchSourceTimer> DispatchSourceTimer::make(std::shared_ptr<DispatchQueue> queue) {
    return std::make_shared<dispatch::TimerSource>(std::move(queue));
}

} // namespace platform

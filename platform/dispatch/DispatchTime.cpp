/*
 * Times are plain seconds on the manual scheduler's virtual clock or on steady_clock. Arithmetic
 * first normalizes its operands into [0, latestSeconds] or distantFuture.
 */
#include "platform/dispatch/DispatchTime.h"

#include "platform/dispatch/DispatchContext.h"
#include "platform/dispatch/ManualQueue.h"

#include <chrono>
#include <cmath>

namespace platform {

DispatchTime DispatchTime::now() {
    if (dispatch::backendKind() == dispatch::BackendKind::manual) {
        return {dispatch::ManualScheduler::shared().now()};
    }
    return {std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count()};
}

DispatchTime DispatchTime::normalized() const {
    // For example {-3} becomes {0}, and NaN becomes distantFuture.
    if (std::isnan(seconds) || seconds > latestSeconds) return distantFuture();
    if (seconds < 0) return {0};
    return *this;
}

DispatchTime DispatchTime::operator+(double delta) const {
    const DispatchTime base = normalized();
    // Never stays never, also when the delay is -infinity (which would otherwise give NaN).
    if (base.isDistantFuture() || std::isnan(delta)) return distantFuture();
    // For example 5 + (-10) gives {0}, while adding infinity exceeds latestSeconds and gives
    // distantFuture.
    return DispatchTime{base.seconds + delta}.normalized();
}

double DispatchTime::operator-(DispatchTime other) const {
    const DispatchTime a = normalized();
    const DispatchTime b = other.normalized();
    // Two distant-future times count as 0 apart instead of the difference of their stored values.
    if (a.isDistantFuture() && b.isDistantFuture()) return 0;
    return a.seconds - b.seconds;
}

} // namespace platform

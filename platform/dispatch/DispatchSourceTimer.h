#pragma once
// A timer source delivering its event handler on a target queue. Repeating deadlines are computed
// from the first deadline (no drift); a handler still running when the next deadline passes does
// not run twice at once. cancel() stops future deliveries; a handler already running finishes.
// Any thread.
#include "platform/dispatch/DispatchQueue.h"

#include <memory>
#include <optional>

namespace platform {

class DispatchSourceTimer {
public:
    virtual ~DispatchSourceTimer() = default;
    DispatchSourceTimer(const DispatchSourceTimer&) = delete;
    DispatchSourceTimer& operator=(const DispatchSourceTimer&) = delete;

    static std::shared_ptr<DispatchSourceTimer> make(std::shared_ptr<DispatchQueue> queue);

    // One microsecond: distinct deadlines across the whole range of the clock.
    static constexpr double minimumInterval = 1e-6;

    // deadline: the first firing; a past one fires at once, DispatchTime::distantFuture() (or a
    // deadline past the clock's range, or NaN) never. repeating: interval in seconds, none for a
    // one-shot timer; an interval that is NaN, infinite, zero or negative also gives a one-shot
    // timer, and a positive one below minimumInterval is raised to it, so deadlines always move
    // on. A repeating deadline past the clock's range is never reached: the timer falls silent.
    // leeway in seconds (deadlines are kept exactly, so it is ignored).
    virtual void schedule(DispatchTime deadline, std::optional<double> repeating, double leeway = 0) = 0;
    virtual void setEventHandler(DispatchWork handler) = 0;
    virtual void resume() = 0;
    virtual void cancel() = 0;
    virtual bool isCancelled() const = 0;

protected:
    DispatchSourceTimer() = default;
};

} // namespace platform

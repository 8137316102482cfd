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

    // repeating: interval in seconds, none for a one-shot timer. leeway in seconds.
    virtual void schedule(DispatchTime deadline, std::optional<double> repeating, double leeway = 0) = 0;
    virtual void setEventHandler(DispatchWork handler) = 0;
    virtual void resume() = 0;
    virtual void cancel() = 0;
    virtual bool isCancelled() const = 0;

protected:
    DispatchSourceTimer() = default;
};

} // namespace platform

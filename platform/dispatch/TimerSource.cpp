#include "platform/dispatch/TimerSource.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform::dispatch {
namespace {

// Tick numbers stay exact in a double (and far from the end of int64). With the smallest
// interval the clock's whole range holds fewer ticks than this.
constexpr double maximumIndex = 9.0e15;

} // namespace

TimerSource::TimerSource(std::shared_ptr<DispatchQueue> queue) : queue_(std::move(queue)) {}

void TimerSource::schedule(DispatchTime deadline, std::optional<double> repeating, double leeway) {
    std::lock_guard lock(mutex_);
    start_ = deadline.normalized();
    // A non-positive or non-finite interval could never advance; such a timer fires once. A tiny
    // one is raised so that consecutive deadlines stay distinct doubles.
    if (repeating && std::isfinite(*repeating) && *repeating > 0) {
        interval_ = std::max(*repeating, minimumInterval);
    } else {
        interval_.reset();
    }
    static_cast<void>(leeway);  // deadlines are kept exactly, so no leeway is ever taken
    ++generation_;
    if (resumed_ && !cancelled_) armLocked(0);
}

void TimerSource::setEventHandler(DispatchWork handler) {
    // The replaced handler is destroyed after the lock is released, with its captures.
    std::lock_guard lock(mutex_);
    std::swap(handler_, handler);
}

void TimerSource::resume() {
    std::lock_guard lock(mutex_);
    if (resumed_ || cancelled_) return;
    resumed_ = true;
    if (start_) armLocked(0);
}

void TimerSource::cancel() {
    DispatchWork released;
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        ++generation_;
        // The handler's captures are let go now, as a cancelled source never calls it again.
        released = std::move(handler_);
        handler_ = nullptr;
    }
}

bool TimerSource::isCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

DispatchTime TimerSource::deadlineLocked(std::int64_t index) const {
    // Computed from the first deadline every time, so rounding never accumulates. Saturates: a
    // deadline past the clock's range is distantFuture().
    return *start_ + static_cast<double>(index) * interval_.value_or(0);
}

void TimerSource::armLocked(std::int64_t index) {
    if (interval_ && deadlineLocked(index).seconds <= DispatchTime::now().seconds) {
        // Every deadline that has already passed is covered by one firing, right away: find the
        // latest one. The quotient is exact up to rounding, so one step each way settles it; the
        // steps are bounded so no interval, however odd, can keep this loop going.
        const double now = DispatchTime::now().seconds;
        const double passed = std::floor((now - start_->seconds) / *interval_);
        std::int64_t latest = index;
        if (passed > static_cast<double>(index)) {
            latest = passed < maximumIndex ? static_cast<std::int64_t>(passed) : static_cast<std::int64_t>(maximumIndex);
        }
        if (latest > index && deadlineLocked(latest).seconds > now) --latest;
        if (latest < static_cast<std::int64_t>(maximumIndex) && deadlineLocked(latest + 1).seconds <= now) ++latest;
        index = latest;
    }
    const DispatchTime deadline = deadlineLocked(index);
    // A deadline past the clock's range is never reached: nothing is queued for it.
    if (deadline.isDistantFuture()) return;
    const std::uint64_t generation = generation_;
    std::weak_ptr<TimerSource> weak = weak_from_this();
    queue_->asyncAfter(deadline, [weak, generation, index] {
        if (auto self = weak.lock()) self->fire(generation, index);
    });
}

void TimerSource::fire(std::uint64_t generation, std::int64_t index) {
    DispatchWork handler;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_ || generation != generation_) return;
        handler = handler_;
    }
    if (handler) handler();

    // Armed only now, so a tick never overlaps the previous one.
    std::lock_guard lock(mutex_);
    if (cancelled_ || generation != generation_ || !interval_) return;
    if (static_cast<double>(index) >= maximumIndex) return;
    armLocked(index + 1);
}

} // namespace platform::dispatch

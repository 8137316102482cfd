#pragma once
// The timer source behind DispatchSourceTimer::make, built on the target queue's asyncAfter so it
// behaves the same on both backends. Only one firing is ever queued; the next one is queued after
// the handler returns, so a tick never overlaps itself, and deadlines that passed while the
// handler ran coalesce into one immediate firing. Repeating deadlines are start + k * interval,
// saturating: a deadline past the clock's range is never queued, so the timer falls silent.
// Queued firings hold the source weakly: a source nobody keeps stops firing. Internal to
// platform/dispatch. Any thread.
#include "platform/dispatch/DispatchSourceTimer.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace platform::dispatch {

class TimerSource final : public DispatchSourceTimer, public std::enable_shared_from_this<TimerSource> {
public:
    explicit TimerSource(std::shared_ptr<DispatchQueue> queue);

    void schedule(DispatchTime deadline, std::optional<double> repeating, double leeway = 0) override;
    void setEventHandler(DispatchWork handler) override;
    void resume() override;
    void cancel() override;
    bool isCancelled() const override;

private:
    // Queues the firing for tick `index` of the current schedule, or for the latest tick already
    // due when `index` has passed. Call with the lock held.
    void armLocked(std::int64_t index);
    void fire(std::uint64_t generation, std::int64_t index);
    DispatchTime deadlineLocked(std::int64_t index) const;

    const std::shared_ptr<DispatchQueue> queue_;
    mutable std::mutex mutex_;
    DispatchWork handler_;
    std::optional<DispatchTime> start_;
    std::optional<double> interval_;
    std::uint64_t generation_ = 0;  // bumped by every schedule(); stale firings see a mismatch
    bool resumed_ = false;
    bool cancelled_ = false;
};

} // namespace platform::dispatch

#include "platform/dispatch/ManualQueue.h"

#include "platform/dispatch/BlockInvocation.h"
#include "platform/dispatch/DispatchContext.h"

#include <algorithm>

namespace platform::dispatch {

ManualScheduler& ManualScheduler::shared() {
    static auto* instance = new ManualScheduler;
    return *instance;
}

void ManualScheduler::enqueue(std::shared_ptr<const void> queue, DispatchTime deadline, DispatchWork work) {
    if (isShutDown()) return;
    const DispatchTime at = deadline.normalized();
    // Work that would never run is let go at once (here, outside the lock) instead of being kept.
    if (at.isDistantFuture()) return;
    std::lock_guard lock(mutex_);
    const double due = std::max(at.seconds, now());
    items_.emplace(std::make_pair(due, nextSequence_++), Item{std::move(queue), std::move(work)});
}

bool ManualScheduler::runNext(double limit) {
    Item item;
    {
        std::lock_guard lock(mutex_);
        if (items_.empty() || items_.begin()->first.first > limit) return false;
        const auto first = items_.begin();
        clock_.store(std::max(now(), first->first.first), std::memory_order_release);
        item = std::move(first->second);
        items_.erase(first);
    }
    CurrentQueueScope scope(item.queue.get());
    runBlock(item.work);
    return true;
}

void ManualScheduler::runUntilIdle() {
    while (runNext(now())) {
    }
}

void ManualScheduler::advance(double seconds) {
    // Saturates at the end of the clock's range, so the clock always stays a real point in time
    // and work queued for "now" afterwards still runs. NaN or a negative step moves nothing.
    const double step = seconds > 0 ? seconds : 0.0;
    const double target = std::min(now() + step, DispatchTime::latestSeconds);
    while (runNext(target)) {
    }
    std::lock_guard lock(mutex_);
    clock_.store(std::max(now(), target), std::memory_order_release);
}

void ManualScheduler::runMainLoop() {
    // A stop requested while no loop runs makes the next loop return at once.
    while (!stopRequested_.exchange(false) && runNext(now())) {
    }
}

void ManualScheduler::stop() { stopRequested_.store(true); }

void ManualScheduler::dropAll() {
    std::map<std::pair<double, std::uint64_t>, Item> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(items_);
    }
}

ManualQueue::ManualQueue(std::string label)
    : label_(std::move(label)), identity_(std::make_shared<const int>(0)) {}

void ManualQueue::async(DispatchWork work) {
    ManualScheduler::shared().enqueue(identity_, DispatchTime{ManualScheduler::shared().now()}, std::move(work));
}

void ManualQueue::asyncAfter(DispatchTime deadline, DispatchWork work) {
    ManualScheduler::shared().enqueue(identity_, deadline, std::move(work));
}

void ManualQueue::sync(const DispatchWork& work) {
    CurrentQueueScope scope(identity_.get());
    work();
}

bool ManualQueue::isCurrent() const { return isRunningWorkOf(identity_.get()); }

} // namespace platform::dispatch

#pragma once
// Manual backend: one schedule for every queue, run on the main thread only when a test pumps it,
// against a virtual clock. Items run in (deadline, arrival) order across all queues; while an
// item runs, the virtual clock reads its deadline, so repeating timers see their exact
// deadlines. sync runs inline. Internal to platform/dispatch. Any thread may enqueue; pumping
// belongs to the main thread.
#include "platform/dispatch/DispatchQueue.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace platform::dispatch {

class ManualScheduler {
public:
    static ManualScheduler& shared();

    double now() const { return clock_.load(std::memory_order_acquire); }
    void enqueue(std::shared_ptr<const void> queue, DispatchTime deadline, DispatchWork work);
    void runUntilIdle();
    void advance(double seconds);
    // Runs what is due until idle or until stop() is called.
    void runMainLoop();
    void stop();
    // Drops every pending item (shutdown).
    void dropAll();

private:
    struct Item {
        std::shared_ptr<const void> queue;  // identity for isCurrent(); kept alive by its items
        DispatchWork work;
    };

    ManualScheduler() = default;
    // Runs the earliest item due at or before `limit`; false when there is none.
    bool runNext(double limit);

    mutable std::mutex mutex_;
    std::map<std::pair<double, std::uint64_t>, Item> items_;
    std::uint64_t nextSequence_ = 0;
    std::atomic<double> clock_{0};
    std::atomic<bool> stopRequested_{false};
};

class ManualQueue final : public DispatchQueue {
public:
    explicit ManualQueue(std::string label);

    const std::string& label() const override { return label_; }
    void async(DispatchWork work) override;
    void asyncAfter(DispatchTime deadline, DispatchWork work) override;
    void sync(const DispatchWork& work) override;
    bool isCurrent() const override;

private:
    const std::string label_;
    const std::shared_ptr<const int> identity_;
};

} // namespace platform::dispatch

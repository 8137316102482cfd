#pragma once
// Threaded backend: each serial queue has a worker thread that sleeps until its earliest item is
// due; the main queue has no thread of its own and runs inside runMainLoop(). Items run one at a
// time in (deadline, arrival) order, so equal deadlines keep FIFO order. Internal to
// platform/dispatch. Any thread.
#include "platform/dispatch/DispatchQueue.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace platform::dispatch {

class QueueCore {
public:
    QueueCore() = default;
    QueueCore(const QueueCore&) = delete;
    QueueCore& operator=(const QueueCore&) = delete;

    // Queues the work to run at the deadline (a past deadline counts as now; one past the clock's
    // range never runs and is dropped at once). After shutdown the work is dropped.
    void enqueue(DispatchTime deadline, DispatchWork work);

    // Worker thread body: runs until the owning queue is released and idle, or shutdown.
    void runWorker();
    // Main loop body: runs until requestStop() or shutdown, then drops what is still pending.
    void runMainLoop();
    // Makes the running (or the next) runMainLoop() return.
    void requestStop();
    // The owning queue is gone: the worker finishes what is queued and then ends.
    void release();
    // Wakes the runner so it sees shutdown.
    void wake();

private:
    enum class Mode { worker, mainLoop };
    void run(Mode mode);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::pair<double, std::uint64_t>, DispatchWork> items_;
    std::uint64_t nextSequence_ = 0;
    bool released_ = false;
    bool stopRequested_ = false;
};

class ThreadedQueue final : public DispatchQueue {
public:
    static std::shared_ptr<DispatchQueue> makeMain();
    static std::shared_ptr<DispatchQueue> makeSerial(std::string label);
    ~ThreadedQueue() override;

    const std::string& label() const override { return label_; }
    void async(DispatchWork work) override;
    void asyncAfter(DispatchTime deadline, DispatchWork work) override;
    void sync(const DispatchWork& work) override;
    bool isCurrent() const override;

private:
    ThreadedQueue(std::string label, std::shared_ptr<QueueCore> core, bool isMain);

    const std::string label_;
    const std::shared_ptr<QueueCore> core_;
    const bool isMain_;
};

void runThreadedMainLoop();
void stopThreadedMainLoop();
void shutDownThreaded();
// After shutDownThreaded(): waits until every worker thread has ended; false at the timeout.
bool waitForThreadedWorkers(double timeoutSeconds);

} // namespace platform::dispatch

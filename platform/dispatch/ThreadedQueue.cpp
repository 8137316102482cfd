#include "platform/dispatch/ThreadedQueue.h"

#include "platform/dispatch/BlockInvocation.h"
#include "platform/dispatch/DispatchContext.h"
#include "platform/dispatch/SyncWaiter.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <pthread.h>
#include <thread>
#include <vector>

namespace platform::dispatch {
namespace {

std::chrono::steady_clock::time_point toTimePoint(double seconds) {
    // Queued deadlines lie within the clock's range, which fits the clock's tick count; the clamp
    // keeps the conversion defined whatever comes in. Rounded up so a wake-up never comes before
    // the deadline it waits for.
    const double bounded = std::clamp(seconds, 0.0, DispatchTime::latestSeconds);
    return std::chrono::steady_clock::time_point(
        std::chrono::ceil<std::chrono::steady_clock::duration>(std::chrono::duration<double>(bounded)));
}

// Every core, so shutdown can wake the threads sleeping on them, and the number of worker threads
// that have not ended yet, so the process can wait for them before it exits. Never destroyed:
// workers may still run while the process exits.
struct Registry {
    std::mutex mutex;
    std::vector<std::weak_ptr<QueueCore>> cores;
    std::size_t liveWorkers = 0;
    std::condition_variable workerEnded;
};
Registry& registry() {
    static auto* instance = new Registry;
    return *instance;
}

void registerCore(const std::shared_ptr<QueueCore>& core) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    std::erase_if(r.cores, [](const std::weak_ptr<QueueCore>& c) { return c.expired(); });
    r.cores.push_back(core);
}

const std::shared_ptr<QueueCore>& mainCore() {
    static auto* core = [] {
        auto* made = new std::shared_ptr<QueueCore>(std::make_shared<QueueCore>());
        registerCore(*made);
        return made;
    }();
    return *core;
}

thread_local bool onWorkerThread = false;

void workerStarting() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    ++r.liveWorkers;
}

void workerEnded() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    --r.liveWorkers;
    r.workerEnded.notify_all();
}

} // namespace

void QueueCore::enqueue(DispatchTime deadline, DispatchWork work) {
    if (isShutDown()) return;
    const DispatchTime at = deadline.normalized();
    // Work that would never run is let go at once (here, outside the lock) instead of being kept.
    if (at.isDistantFuture()) return;
    std::lock_guard lock(mutex_);
    // Read the clock under the lock so deadlines and arrival numbers agree across threads.
    const double due = std::max(at.seconds, DispatchTime::now().seconds);
    items_.emplace(std::make_pair(due, nextSequence_++), std::move(work));
    changed_.notify_one();
}

void QueueCore::runWorker() { run(Mode::worker); }
void QueueCore::runMainLoop() { run(Mode::mainLoop); }

void QueueCore::requestStop() {
    std::lock_guard lock(mutex_);
    stopRequested_ = true;
    changed_.notify_all();
}

void QueueCore::release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
}

void QueueCore::wake() {
    std::lock_guard lock(mutex_);
    changed_.notify_all();
}

void QueueCore::run(Mode mode) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (isShutDown()) break;
        if (mode == Mode::mainLoop && stopRequested_) break;
        if (items_.empty()) {
            if (mode == Mode::worker && released_) break;
            changed_.wait(lock);
            continue;
        }
        const auto first = items_.begin();
        const double deadline = first->first.first;
        if (deadline > DispatchTime::now().seconds) {
            changed_.wait_until(lock, toTimePoint(deadline));
            continue;
        }
        {
            DispatchWork work = std::move(first->second);
            items_.erase(first);
            lock.unlock();
            CurrentQueueScope scope(this);
            runBlock(work);
        }  // the work (and what it captured) is destroyed before the lock is taken again
        lock.lock();
    }
    stopRequested_ = false;
    auto dropped = std::move(items_);
    items_.clear();
    lock.unlock();
    // Dropped sync items release their callers as they are destroyed here.
    dropped.clear();
}

ThreadedQueue::ThreadedQueue(std::string label, std::shared_ptr<QueueCore> core, bool isMain)
    : label_(std::move(label)), core_(std::move(core)), isMain_(isMain) {}

ThreadedQueue::~ThreadedQueue() {
    if (!isMain_) core_->release();
}

std::shared_ptr<DispatchQueue> ThreadedQueue::makeMain() {
    return std::shared_ptr<DispatchQueue>(new ThreadedQueue("main", mainCore(), true));
}

std::shared_ptr<DispatchQueue> ThreadedQueue::makeSerial(std::string label) {
    auto core = std::make_shared<QueueCore>();
    registerCore(core);
    // Counted before the thread exists, so a shutdown right after this still waits for it.
    workerStarting();
    // Termination signals belong to the application's signal thread: a worker starts with them
    // blocked, also when its queue is made before the application blocked them.
    sigset_t termination;
    sigset_t previous;
    sigemptyset(&termination);
    sigaddset(&termination, SIGTERM);
    sigaddset(&termination, SIGINT);
    ::pthread_sigmask(SIG_BLOCK, &termination, &previous);
    std::thread([core]() mutable {
        onWorkerThread = true;
        core->runWorker();
        core.reset();  // the last thing that may run our code on this thread
        workerEnded();
    }).detach();
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return std::shared_ptr<DispatchQueue>(new ThreadedQueue(std::move(label), std::move(core), false));
}

void ThreadedQueue::async(DispatchWork work) { core_->enqueue(DispatchTime::now(), std::move(work)); }

void ThreadedQueue::asyncAfter(DispatchTime deadline, DispatchWork work) {
    core_->enqueue(deadline, std::move(work));
}

void ThreadedQueue::sync(const DispatchWork& work) {
    if (isCurrent() || (isMain_ && isMainThread())) {
        CurrentQueueScope scope(core_.get());
        work();
        return;
    }
    SyncWaiter waiter(work);
    core_->enqueue(DispatchTime::now(), waiter.makeItem());
    waiter.wait();
}

bool ThreadedQueue::isCurrent() const { return isRunningWorkOf(core_.get()); }

void runThreadedMainLoop() {
    setMainThread(currentThreadId());
    mainCore()->runMainLoop();
}

void stopThreadedMainLoop() { mainCore()->requestStop(); }

void shutDownThreaded() {
    markShutDown();
    std::vector<std::shared_ptr<QueueCore>> cores;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        for (const auto& weak : r.cores) {
            if (auto core = weak.lock()) cores.push_back(std::move(core));
        }
    }
    for (const auto& core : cores) core->wake();
    SyncWaiter::wakeAllForShutdown();
}

bool waitForThreadedWorkers(double timeoutSeconds) {
    auto& r = registry();
    std::unique_lock lock(r.mutex);
    // A worker that waits never counts itself.
    const std::size_t own = onWorkerThread ? 1 : 0;
    return r.workerEnded.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                  [&] { return r.liveWorkers <= own; });
}

} // namespace platform::dispatch

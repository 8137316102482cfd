#include "platform/network/LoaderQueues.h"

#include "platform/dispatch/DispatchBackend.h"
#include "platform/network/NameLookups.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace platform {

namespace {

// Loads queued or running, so the process's exit can wait for them. Never destroyed: exit
// handlers and loader threads use it until the very end.
struct InFlight {
    std::mutex mutex;
    std::condition_variable idle;
    std::size_t count = 0;
};
InFlight& inFlight() {
    static auto* instance = new InFlight;
    return *instance;
}

// Counts one load from the moment it is queued until its thread has ended, whether it ran, was
// cancelled or was dropped at shutdown.
class Ticket {
public:
    Ticket() {
        std::lock_guard lock(inFlight().mutex);
        ++inFlight().count;
    }
    ~Ticket() {
        auto& loads = inFlight();
        std::lock_guard lock(loads.mutex);
        if (--loads.count == 0) loads.idle.notify_all();
    }
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;
};

std::atomic<bool> quitting{false};

// Exit destroys the TLS library's locks; a load still running (or a loader thread still ending)
// would use them. Every load is cancelled first (UrlLoader ends within tens of milliseconds of
// that, name lookups included); one that still runs past this grace is left behind.
constexpr auto exitGrace = std::chrono::seconds(2);

void waitForLoadsAtExit() {
    LoaderQueues::quit();
    auto& loads = inFlight();
    std::unique_lock lock(loads.mutex);
    if (!loads.idle.wait_for(lock, exitGrace, [&] { return loads.count == 0; }))
        std::fprintf(stderr, "LoaderQueues: %zu loads still running %lld s after the exit began; left behind\n",
                     loads.count, static_cast<long long>(exitGrace.count()));
}

// One load's progress as its loader sees it.
struct LoadState {
    std::mutex mutex;
    std::condition_variable changed;
    bool ended = false;
    bool cancelled = false;
};

struct Loader {
    std::shared_ptr<DispatchQueue> queue;
    bool busy = false;
};

class Pool {
public:
    Pool() : threaded_(!dispatch::isManualBackend()) {
        if (threaded_) {
            // Exit handlers run in reverse order: initialising the libraries first registers
            // their own clean-up before ours, so ours (waiting for the loads) runs before it.
            curl_global_init(CURL_GLOBAL_DEFAULT);
            std::atexit(waitForLoadsAtExit);
        }
    }

    LoaderQueues::Cancel async(DispatchWork work) {
        auto state = std::make_shared<LoadState>();
        {
            std::lock_guard lock(mutex_);
            running_.insert(state);
        }
        auto loader = take();
        loader->queue->async([this, loader, state, work = std::move(work), ticket = std::make_shared<Ticket>()]() mutable {
            run(std::move(work), state, std::move(ticket));
            {
                std::lock_guard lock(mutex_);
                running_.erase(state);
            }
            give(loader);
        });
        return [state] { cancel(*state); };
    }

    // Every loader stops waiting for its load: the process's queues must end before it exits.
    void cancelAll() {
        std::vector<std::shared_ptr<LoadState>> states;
        {
            std::lock_guard lock(mutex_);
            states.assign(running_.begin(), running_.end());
        }
        for (const auto& state : states) cancel(*state);
    }

    std::size_t busy() const {
        std::lock_guard lock(mutex_);
        std::size_t count = 0;
        for (const auto& loader : loaders_) count += loader->busy ? 1 : 0;
        return count;
    }
    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return loaders_.size();
    }

private:
    static void cancel(LoadState& state) {
        std::lock_guard lock(state.mutex);
        state.cancelled = true;
        state.changed.notify_all();
    }

    std::shared_ptr<Loader> take() {
        std::lock_guard lock(mutex_);
        for (auto& loader : loaders_) {
            if (!loader->busy) {
                loader->busy = true;
                return loader;
            }
        }
        auto made = std::make_shared<Loader>();
        made->queue = DispatchQueue::makeSerial("velmora.url-loader." + std::to_string(made_++));
        made->busy = true;
        loaders_.push_back(made);
        return made;
    }

    // A page with many frames makes many loaders at once; past the few kept for the next loads,
    // an idle one is let go, and its thread ends once this load's block is over.
    void give(const std::shared_ptr<Loader>& loader) {
        std::lock_guard lock(mutex_);
        loader->busy = false;
        const auto idle = std::count_if(loaders_.begin(), loaders_.end(), [](const auto& each) { return !each->busy; });
        if (static_cast<std::size_t>(idle) > LoaderQueues::idleLoadersKept)
            loaders_.erase(std::find(loaders_.begin(), loaders_.end(), loader));
    }

    // On its own thread, so that the thread's end (library clean-up included) is over before the
    // load counts as done; the loader waits for that end, or only until the load is cancelled.
    void run(DispatchWork work, const std::shared_ptr<LoadState>& state, std::shared_ptr<Ticket> ticket) {
        if (!threaded_) {
            work();
            return;
        }
        std::thread thread([work = std::move(work), state]() mutable {
            work();
            work = nullptr;  // what the load holds goes on this thread, before it counts as ended
            std::lock_guard lock(state->mutex);
            state->ended = true;
            state->changed.notify_all();
        });
        std::unique_lock lock(state->mutex);
        state->changed.wait(lock, [&] { return state->ended || state->cancelled; });
        const bool ended = state->ended;
        lock.unlock();
        if (ended) {
            thread.join();
            return;
        }
        // Cancelled while its work still runs (a name lookup that takes its time, say): the join is
        // left to a helper that keeps the load counted until the thread is gone.
        std::thread([thread = std::move(thread), ticket = std::move(ticket)]() mutable { thread.join(); }).detach();
    }

    const bool threaded_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Loader>> loaders_;
    std::set<std::shared_ptr<LoadState>> running_;  // queued or running, until their loader is done
    std::size_t made_ = 0;
};

Pool& pool() {
    static auto* instance = new Pool;
    return *instance;
}

} // namespace

LoaderQueues::Cancel LoaderQueues::async(DispatchWork load) { return pool().async(std::move(load)); }

bool LoaderQueues::isQuitting() { return quitting.load(); }

void LoaderQueues::quit() {
    quitting.store(true);
    NameLookups::stopShared();
    pool().cancelAll();
}

std::size_t LoaderQueues::busyLoaders() { return pool().busy(); }

std::size_t LoaderQueues::loaders() { return pool().size(); }

} // namespace platform

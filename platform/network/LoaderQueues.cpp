#include "platform/network/LoaderQueues.h"

#include "platform/dispatch/DispatchBackend.h"

#include <curl/curl.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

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

// Counts one load from the moment it is queued until its block is gone, whether it ran or was
// dropped at shutdown.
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

// Exit destroys the TLS library's locks; a load still running (or a loader thread still ending)
// would use them. A load gets this long to finish; one that hangs past it is left behind.
constexpr auto exitGrace = std::chrono::seconds(10);

void waitForLoadsAtExit() {
    auto& loads = inFlight();
    std::unique_lock lock(loads.mutex);
    loads.idle.wait_for(lock, exitGrace, [&] { return loads.count == 0; });
}

thread_local const DispatchQueue* runningLoader = nullptr;

// A worker queue whose blocks each run on a fresh thread that the worker joins: the thread's
// end, library clean-up included, is over before the block counts as done.
class LoaderQueue final : public DispatchQueue {
public:
    explicit LoaderQueue(std::shared_ptr<DispatchQueue> worker) : worker_(std::move(worker)) {}

    const std::string& label() const override { return worker_->label(); }
    void async(DispatchWork work) override { worker_->async(onOwnThread(std::move(work))); }
    void asyncAfter(DispatchTime deadline, DispatchWork work) override {
        worker_->asyncAfter(deadline, onOwnThread(std::move(work)));
    }
    void sync(const DispatchWork& work) override {
        if (isCurrent()) {
            work();
            return;
        }
        worker_->sync(onOwnThread(work));
    }
    bool isCurrent() const override { return runningLoader == this || worker_->isCurrent(); }

private:
    DispatchWork onOwnThread(DispatchWork work) {
        return [this, ticket = std::make_shared<Ticket>(), work = std::move(work)] {
            std::thread([this, &work] {
                runningLoader = this;
                work();
            }).join();
        };
    }

    const std::shared_ptr<DispatchQueue> worker_;
};

} // namespace

std::shared_ptr<DispatchQueue> LoaderQueues::next() {
    static constexpr std::size_t count = 4;
    static const auto* queues = [] {
        auto* made = new std::array<std::shared_ptr<DispatchQueue>, count>;
        const bool threaded = !dispatch::isManualBackend();
        if (threaded) {
            // Exit handlers run in reverse order: initialising the libraries first registers
            // their own clean-up before ours, so ours (waiting for the loads) runs before it.
            curl_global_init(CURL_GLOBAL_DEFAULT);
            std::atexit(waitForLoadsAtExit);
        }
        for (std::size_t i = 0; i < count; ++i) {
            auto worker = DispatchQueue::makeSerial("velmora.url-loader." + std::to_string(i));
            (*made)[i] = threaded ? std::make_shared<LoaderQueue>(std::move(worker)) : std::move(worker);
        }
        return made;
    }();
    static std::atomic<std::size_t> turn{0};
    return (*queues)[turn.fetch_add(1, std::memory_order_relaxed) % count];
}

} // namespace platform

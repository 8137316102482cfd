#include "platform/dispatch/SyncWaiter.h"

#include "platform/dispatch/DispatchContext.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform::dispatch {

// One lock and condition for all waiters: sync is rare, and shutdown can then wake everyone
// without keeping a registry.
namespace {
std::mutex& waitMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}
std::condition_variable& waitCondition() {
    static auto* condition = new std::condition_variable;
    return *condition;
}
std::size_t blockedCallers = 0;  // guarded by waitMutex()
} // namespace

struct SyncWaiter::State {
    enum class Phase { pending, running, done, abandoned };
    explicit State(const DispatchWork* w) : work(w) {}
    const DispatchWork* work;  // the caller's; valid while it waits
    Phase phase = Phase::pending;
};

namespace {

// Owned by the queued item alone: dropping the item unrun releases the caller.
class SyncTicket {
public:
    explicit SyncTicket(std::shared_ptr<SyncWaiter::State> state) : state_(std::move(state)) {}
    SyncTicket(const SyncTicket&) = delete;
    SyncTicket& operator=(const SyncTicket&) = delete;

    ~SyncTicket() {
        std::lock_guard lock(waitMutex());
        if (state_->phase == SyncWaiter::State::Phase::pending) {
            state_->phase = SyncWaiter::State::Phase::abandoned;
            waitCondition().notify_all();
        }
    }

    void run() {
        {
            std::lock_guard lock(waitMutex());
            if (state_->phase != SyncWaiter::State::Phase::pending) return;
            state_->phase = SyncWaiter::State::Phase::running;
        }
        // Marks the work done even when it throws, so the caller never waits forever.
        struct Finish {
            SyncWaiter::State& state;
            ~Finish() {
                std::lock_guard lock(waitMutex());
                state.phase = SyncWaiter::State::Phase::done;
                waitCondition().notify_all();
            }
        } finish{*state_};
        (*state_->work)();
    }

private:
    std::shared_ptr<SyncWaiter::State> state_;
};

} // namespace

SyncWaiter::SyncWaiter(const DispatchWork& work) : state_(std::make_shared<State>(&work)) {}

DispatchWork SyncWaiter::makeItem() {
    auto ticket = std::make_shared<SyncTicket>(state_);
    return [ticket = std::move(ticket)] { ticket->run(); };
}

void SyncWaiter::wait() {
    std::unique_lock lock(waitMutex());
    ++blockedCallers;
    waitCondition().notify_all();
    waitCondition().wait(lock, [&] {
        using Phase = State::Phase;
        if (state_->phase == Phase::pending && isShutDown()) state_->phase = Phase::abandoned;
        return state_->phase == Phase::done || state_->phase == Phase::abandoned;
    });
    --blockedCallers;
}

bool SyncWaiter::waitForBlockedCallers(std::size_t callers, double timeoutSeconds) {
    std::unique_lock lock(waitMutex());
    return waitCondition().wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                    [&] { return blockedCallers >= callers; });
}

void SyncWaiter::wakeAllForShutdown() {
    std::lock_guard lock(waitMutex());
    waitCondition().notify_all();
}

} // namespace platform::dispatch

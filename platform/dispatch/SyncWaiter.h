#pragma once
// The hand-off behind a blocking sync on the threaded backend. The caller keeps a SyncWaiter and
// waits; the target queue gets a work item that owns the only SyncTicket. The item either runs
// the work (the caller wakes when it finishes) or is dropped unrun (queue stopped, main loop
// ended), in which case the ticket's destruction releases the caller. shutdown() releases callers
// whose work has not started; work already running is always waited for, because it may still
// touch the caller's locals. Internal to platform/dispatch. Any thread.
#include "platform/dispatch/DispatchQueue.h"

#include <cstddef>
#include <memory>

namespace platform::dispatch {

class SyncWaiter {
public:
    explicit SyncWaiter(const DispatchWork& work);

    // The item to enqueue on the target queue.
    DispatchWork makeItem();
    // Blocks until the work has run, was dropped, or shutdown released the caller.
    void wait();

    // Wakes every blocked caller so it can see shutdown.
    static void wakeAllForShutdown();
    // Waits (bounded) until at least `callers` threads are blocked in wait(); for tests that must
    // act while a caller is blocked.
    static bool waitForBlockedCallers(std::size_t callers, double timeoutSeconds);

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace platform::dispatch

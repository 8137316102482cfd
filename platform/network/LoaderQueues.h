#pragma once
// Where blocking loads run: each on a loader of its own from the moment it is queued, so that no
// load waits behind another (a name lookup that never answers, a server that never does) and a
// local page never waits for the network. A loader whose load ended goes idle and takes a later
// load (a few are kept; the rest end); a new one is made when none is idle. A cancelled load
// frees its loader at once, whatever its work still does: under the threaded dispatch backend
// each load runs on a thread of its own that its loader joins, and once the load is cancelled the
// loader stops waiting and leaves the join to a helper. The process's quit cancels every load
// (quit), and its exit then waits for the loads in flight (cancelled ones included): the network
// and TLS libraries keep per-thread state that a thread releases as it ends, so no loader thread
// may still be ending while exit tears those libraries down. Under the manual backend loads run
// when the test pumps. Any thread.
#include "platform/dispatch/DispatchQueue.h"

#include <cstddef>
#include <functional>

namespace platform {

class LoaderQueues {
public:
    using Cancel = std::function<void()>;

    // Runs `load` at once on an idle loader. The returned function frees the loader without
    // waiting for the load to end (it may be called any number of times, before or after the end);
    // the load itself learns of its cancellation through its own check.
    static Cancel async(DispatchWork load);

    // For the process's quit, before it waits for its queues: cancels every load in flight and to
    // come (isQuitting turns true; UrlLoader heeds it), frees every loader and stops the name
    // lookups. Exit does it too, for an exit that did not quit.
    static void quit();
    static bool isQuitting();

    // Idle loaders kept for later loads; any beyond them end.
    static constexpr std::size_t idleLoadersKept = 4;

    // The loaders holding a load now, and all loaders there are now (diagnostics and tests).
    static std::size_t busyLoaders();
    static std::size_t loaders();
};

} // namespace platform

#pragma once
// Chooses how queues run. The threaded backend (the default, used by the application) gives each
// serial queue a worker thread and runs the main queue on the thread that calls runMainLoop().
// The manual backend (tests) runs everything on the calling thread against a virtual clock:
// nothing happens until the test pumps it. Pick the backend before the first queue is made.
#include <functional>

namespace platform::dispatch {

// Switches to the manual backend; the calling thread becomes the main thread. Call once, first.
void useManualBackend();
bool isManualBackend();

// Manual backend only: run every item that is due now (including items they enqueue) in order.
void runUntilIdle();
// Manual backend only: move the virtual clock forward, running due items in deadline order. The
// clock stops at the end of its range (DispatchTime::latestSeconds); a NaN or negative step
// moves nothing. Work at DispatchTime::distantFuture() never runs.
void advance(double seconds);

// Threaded backend: runs the main queue on the calling thread (which becomes the main thread)
// until stopMainLoop() is called. Returns after the stop; pending work is dropped (a sync caller
// whose work is dropped is released without it having run). A stop requested while no loop
// runs makes the next runMainLoop() return at once.
// Manual backend: runs what is due, as runUntilIdle(), until idle or stopped.
void runMainLoop();
void stopMainLoop();

// Threaded backend: releases threads blocked in sync() and stops workers (process exit). Work
// that a sync caller already started is still waited for. Afterwards new work is dropped and
// sync returns at once unless it runs inline. Manual backend: drops all pending work.
void shutdown();
// After shutdown(), before the process exits: waits until every worker thread has finished the
// block it was running, dropped what was pending and ended, so nothing of ours runs on another
// thread while exit destroys process-wide values. A worker calling it does not wait for itself.
// False when a worker was still running at the timeout. Manual backend: true at once.
bool waitForWorkers(double timeoutSeconds);

} // namespace platform::dispatch

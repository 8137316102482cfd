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
// Manual backend only: move the virtual clock forward, running due items in deadline order.
void advance(double seconds);

// Threaded backend: runs the main queue on the calling thread (which becomes the main thread)
// until stopMainLoop() is called. Returns after the stop; pending work is dropped.
void runMainLoop();
void stopMainLoop();

// Threaded backend: releases threads blocked in sync() and stops workers (process exit).
void shutdown();

} // namespace platform::dispatch

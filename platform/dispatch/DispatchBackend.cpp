/*
 * Routes each backend operation to the manual scheduler or to the threaded functions, reading the
 * backend kind from DispatchContext on every call.
 */
#include "platform/dispatch/DispatchBackend.h"

#include "platform/dispatch/DispatchContext.h"
#include "platform/dispatch/ManualQueue.h"
#include "platform/dispatch/ThreadedQueue.h"

namespace platform::dispatch {

void useManualBackend() {
    setBackendKind(BackendKind::manual);
    // The manual backend has no loop thread of its own, so the caller is recorded as the main
    // thread here.
    setMainThread(currentThreadId());
}

bool isManualBackend() { return backendKind() == BackendKind::manual; }

void runUntilIdle() {
    if (isManualBackend()) ManualScheduler::shared().runUntilIdle();
}

void advance(double seconds) {
    if (isManualBackend()) ManualScheduler::shared().advance(seconds);
}

void runMainLoop() {
    if (isManualBackend()) {
        ManualScheduler::shared().runMainLoop();
    } else {
        runThreadedMainLoop();
    }
}

void stopMainLoop() {
    if (isManualBackend()) {
        ManualScheduler::shared().stop();
    } else {
        stopThreadedMainLoop();
    }
}

void shutdown() {
    if (isManualBackend()) {
        markShutDown();
        ManualScheduler::shared().dropAll();
    } else {
        shutDownThreaded();
    }
}

bool waitForWorkers(double timeoutSeconds) {
    // Short-circuits: under the manual backend there are no worker threads to wait for, so it
    // reports true at once.
    return isManualBackend() || waitForThreadedWorkers(timeoutSeconds);
}

} // namespace platform::dispatch

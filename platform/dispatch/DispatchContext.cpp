/*
 * Holds process-wide dispatch state in atomics written with release stores and read with acquire
 * loads, plus a per-thread stack of running queues that CurrentQueueScope pushes and pops.
 */
#include "platform/dispatch/DispatchContext.h"

#include <atomic>
#include <unistd.h>
#include <vector>

namespace platform::dispatch {
namespace {

std::atomic<BackendKind> kind{BackendKind::threaded};
std::atomic<pid_t> mainThread{0};  // 0: the process's initial thread (constant-initialised)
std::atomic<bool> shutDown{false};

// The queues whose work the thread is inside, innermost last.
thread_local std::vector<const void*> runningQueues;

} // namespace

BackendKind backendKind() { return kind.load(std::memory_order_acquire); }
void setBackendKind(BackendKind value) { kind.store(value, std::memory_order_release); }

pid_t currentThreadId() {
    // Cached per thread, so gettid is called once on each thread.
    thread_local const pid_t id = ::gettid();
    return id;
}

pid_t mainThreadId() {
    const pid_t thread = mainThread.load(std::memory_order_acquire);
    // A stored 0 reads as getpid(), which on Linux is the thread id of the initial thread, so
    // isMainThread works before any setMainThread.
    return thread != 0 ? thread : ::getpid();
}
void setMainThread(pid_t thread) { mainThread.store(thread, std::memory_order_release); }

bool isShutDown() { return shutDown.load(std::memory_order_acquire); }
void markShutDown() { shutDown.store(true, std::memory_order_release); }

CurrentQueueScope::CurrentQueueScope(const void* queue) {
    runningQueues.push_back(queue);
}

// Pops the top entry, so scopes must end in the reverse order of their start, as nested stack
// objects do.
CurrentQueueScope::~CurrentQueueScope() { runningQueues.pop_back(); }

bool isRunningWorkOf(const void* queue) {
    // Searches the whole stack, not only the top, so an outer queue stays current while its work
    // is inside a sync onto another queue.
    for (const void* running : runningQueues) {
        if (running == queue) return true;
    }
    return false;
}

} // namespace platform::dispatch

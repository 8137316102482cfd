#pragma once
// Process-wide dispatch state shared by both backends: which backend runs, which thread is the
// main thread, whether shutdown has begun, and which queues the calling thread is running work
// for. Internal to platform/dispatch. Any thread.
#include <sys/types.h>

namespace platform::dispatch {

enum class BackendKind { threaded, manual };

BackendKind backendKind();
void setBackendKind(BackendKind kind);

pid_t currentThreadId();
// Until a main loop runs (or the manual backend is chosen) the main thread is the process's
// initial thread.
pid_t mainThreadId();
void setMainThread(pid_t thread);

bool isShutDown();
void markShutDown();

// Marks the calling thread as running work of `queue` for the scope's lifetime. Scopes nest:
// sync onto another queue keeps the outer queue current too.
class CurrentQueueScope {
public:
    explicit CurrentQueueScope(const void* queue);
    ~CurrentQueueScope();
    CurrentQueueScope(const CurrentQueueScope&) = delete;
    CurrentQueueScope& operator=(const CurrentQueueScope&) = delete;
};

bool isRunningWorkOf(const void* queue);

} // namespace platform::dispatch

#pragma once
// Watches processes through their pidfds on one thread of its own and reports each end once,
// reaping the process first when it is our child. Internal to platform/appkit. Any thread.
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sys/types.h>
#include <vector>

namespace platform {

class ProcessHandle;

class ProcessWatcher {
public:
    using ExitHandler = std::function<void()>;

    // The process's watcher; its thread starts with the first watch() and is never stopped.
    static ProcessWatcher& shared();

    // Calls `onExit` on the watcher thread once the process has ended (after waitpid() when
    // `reap`). A process that has already ended is reported at once, still on that thread.
    void watch(std::shared_ptr<ProcessHandle> process, bool reap, ExitHandler onExit);

    // Waits (at most `timeoutSeconds`) until the end of `pid` has been reported; for tests that
    // must not race the watcher thread.
    bool waitForExitReported(pid_t pid, double timeoutSeconds);

    ProcessWatcher(const ProcessWatcher&) = delete;
    ProcessWatcher& operator=(const ProcessWatcher&) = delete;

private:
    ProcessWatcher() = default;

    struct Entry {
        std::shared_ptr<ProcessHandle> process;
        bool reap = false;
        ExitHandler onExit;
    };

    void startLocked();
    void run();

    std::mutex mutex_;
    std::condition_variable reported_;
    std::vector<Entry> entries_;
    std::map<pid_t, int> reportedCount_;
    int wakeFd_ = -1;
    bool started_ = false;
};

} // namespace platform

#pragma once
// A pidfd: a reference to one process that stays valid (and never names another process) after
// the process ended, even when its identifier is reused. Closed when the last holder lets go.
// Internal to platform/appkit. Any thread.
#include <memory>
#include <sys/types.h>

namespace platform {

class ProcessHandle {
public:
    // Null when the process does not exist (or pidfds are not available); pid <= 0 gives null.
    static std::shared_ptr<ProcessHandle> open(pid_t pid);

    ~ProcessHandle();
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;

    pid_t pid() const { return pid_; }
    int fd() const { return fd_; }
    // False when the process has ended (or the signal was refused).
    bool sendSignal(int signalNumber) const;
    // Whether the process has ended (it may still wait to be reaped).
    bool hasExited() const;

private:
    ProcessHandle(pid_t pid, int fd) : pid_(pid), fd_(fd) {}

    const pid_t pid_;
    const int fd_;
};

} // namespace platform

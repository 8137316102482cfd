/*
 * Wraps a Linux pidfd reached through raw system calls. open makes it and the destructor closes
 * it, while signals and exit checks go through the descriptor rather than the reusable process
 * number.
 */
#include "platform/appkit/ProcessHandle.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

#ifndef SYS_pidfd_open
constexpr long SYS_pidfd_open = 434;
#endif
#ifndef SYS_pidfd_send_signal
constexpr long SYS_pidfd_send_signal = 424;
#endif

} // namespace

std::shared_ptr<ProcessHandle> ProcessHandle::open(pid_t pid) {
    if (pid <= 0) return nullptr;
    // A negative result means no pidfd: the process is gone or the kernel refuses.
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    if (fd < 0) return nullptr;
    return std::shared_ptr<ProcessHandle>(new ProcessHandle(pid, static_cast<int>(fd)));
}

ProcessHandle::~ProcessHandle() {
    ::close(fd_);
}

bool ProcessHandle::sendSignal(int signalNumber) const {
    if (pid_ <= 0) return false;
    return ::syscall(SYS_pidfd_send_signal, fd_, signalNumber, nullptr, 0) == 0;
}

bool ProcessHandle::hasExited() const {
    pollfd entry{fd_, POLLIN, 0};
    int ready = 0;
    do {
        // A zero timeout never blocks; calls interrupted by a signal are retried.
        ready = ::poll(&entry, 1, 0);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && (entry.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

} // namespace platform

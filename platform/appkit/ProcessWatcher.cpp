/*
 * Keeps a list of watched process handles and one detached thread that polls their descriptors
 * together with an eventfd. watch() appends an entry under the mutex, starts the thread on first
 * use and writes to the eventfd so the thread picks up the new entry. When a handle's descriptor
 * becomes readable or reports an error, the thread removes its entry, optionally reaps the process
 * with a non-blocking waitpid(), runs the handler outside the lock and raises a per-pid count that
 * waitForExitReported() waits on. Entries, counts and the eventfd are all guarded by one mutex.
 */
#include "platform/appkit/ProcessWatcher.h"

#include "platform/appkit/ProcessHandle.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace platform {

ProcessWatcher& ProcessWatcher::shared() {
    // Allocated and never freed, so the `this` held by the detached thread stays valid through
    // static destruction at exit.
    static auto* watcher = new ProcessWatcher;
    return *watcher;
}

void ProcessWatcher::watch(std::shared_ptr<ProcessHandle> process, bool reap, ExitHandler onExit) {
    if (!process) return;
    std::lock_guard lock(mutex_);
    entries_.push_back({std::move(process), reap, std::move(onExit)});
    // Runs under the lock, so only the first caller creates the eventfd and the thread, and
    // wakeFd_ is set before the write below uses it.
    startLocked();
    const std::uint64_t one = 1;
    // The watcher thread rebuilds its poll set when woken.
    [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
}

void ProcessWatcher::startLocked() {
    if (started_) return;
    started_ = true;
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC);
    std::thread([this] { run(); }).detach();
}

bool ProcessWatcher::waitForExitReported(pid_t pid, double timeoutSeconds) {
    std::unique_lock lock(mutex_);
    // The predicate reads reportedCount_ under the lock, so an end reported before this call
    // returns true at once; operator[] inserts a zero count for a pid never seen. False on
    // timeout.
    return reported_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                              [&] { return reportedCount_[pid] > 0; });
}

void ProcessWatcher::run() {
    for (;;) {
        // Rebuilt each pass from a snapshot taken under the lock: fds[0] is always the eventfd and
        // polled[i - 1] holds the handle for fds[i], which keeps each handle alive while poll()
        // runs without the lock.
        std::vector<pollfd> fds;
        std::vector<std::shared_ptr<ProcessHandle>> polled;
        {
            std::lock_guard lock(mutex_);
            fds.push_back({wakeFd_, POLLIN, 0});
            for (const auto& entry : entries_) {
                fds.push_back({entry.process->fd(), POLLIN, 0});
                polled.push_back(entry.process);
            }
        }
        int ready = ::poll(fds.data(), fds.size(), -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            // Any error other than EINTR ends the loop and with it the thread.
            return;
        }
        if (fds[0].revents & POLLIN) {
            std::uint64_t count = 0;
            // Reading the counter clears its readiness; several watch() calls between passes
            // collapse into one wake-up.
            [[maybe_unused]] const auto got = ::read(wakeFd_, &count, sizeof count);
        }
        std::vector<Entry> ended;
        {
            std::lock_guard lock(mutex_);
            for (std::size_t i = 1; i < fds.size(); ++i) {
                // Hang-up, error and invalid-descriptor results also count as an end, so such a
                // descriptor is dropped rather than making poll() return at once on every pass.
                if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) == 0) continue;
                const auto& process = polled[i - 1];
                // Matched by handle rather than by index, since entries_ may have grown since the
                // snapshot was taken.
                for (auto it = entries_.begin(); it != entries_.end(); ++it) {
                    if (it->process == process) {
                        ended.push_back(std::move(*it));
                        entries_.erase(it);
                        break;
                    }
                }
            }
        }
        for (auto& entry : ended) {
            const pid_t pid = entry.process->pid();
            // WNOHANG is enough because the process has already ended when its pidfd is readable;
            // the loop retries only on EINTR and the status is discarded.
            if (entry.reap) {
                int status = 0;
                while (::waitpid(pid, &status, WNOHANG) < 0 && errno == EINTR) {}
            }
            // Called without the lock, so a handler may call watch() itself.
            if (entry.onExit) entry.onExit();
            {
                std::lock_guard lock(mutex_);
                // Counted only after the handler has run, so a waiter that sees the count also
                // sees the handler's effects.
                ++reportedCount_[pid];
            }
            reported_.notify_all();
        }
    }
}

} // namespace platform

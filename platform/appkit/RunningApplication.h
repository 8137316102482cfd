#pragma once
// A running application. Instances of this system's own bundles are real processes of the same
// user, found through the registry of our processes that each of them joins at start
// (ProcessRegistry), watched and signalled through pidfds (a child of ours started where pidfds
// are not to be had is waited for by a thread and signalled by pid until it is reaped); other
// applications (Keynote, PowerPoint) are the desktop's, and looking them up touches no file. The
// same process gives the same object while someone holds it. "isTerminated" is observable; it changes on a main-queue turn after the process
// ended, and observers hear of it on a later turn. A process identifier <= 0 is never signalled.
// Any thread.
#include "platform/foundation/Observable.h"
#include "platform/foundation/Url.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

class ProcessHandle;

using ApplicationActivationOptions = std::uint64_t;

class RunningApplication : public Observable {
public:
    static constexpr ApplicationActivationOptions activateAllWindows = 1ull << 0;
    static constexpr ApplicationActivationOptions activateIgnoringOtherApps = 1ull << 1;

    static constexpr const char* isTerminatedKey = "isTerminated";

    // This process.
    static std::shared_ptr<RunningApplication> current();
    // Every running application with that bundle identifier: processes of our own user in
    // process-identifier order, then the desktop's applications in the desktop's order.
    static std::vector<std::shared_ptr<RunningApplication>> runningApplications(const std::string& bundleIdentifier);
    // Null when no such application runs. pid <= 0 gives null. Real processes are found only
    // when they are in the registry, or, when no registry can be used, are instances of this
    // process's own bundle.
    static std::shared_ptr<RunningApplication> withProcessIdentifier(pid_t pid);

    pid_t processIdentifier() const { return pid_; }
    const std::optional<std::string>& bundleIdentifier() const { return bundleIdentifier_; }
    const std::optional<Url>& bundleURL() const { return bundleURL_; }
    // When the process started, in clock ticks after boot: an order, not a wall-clock time. None
    // for the desktop's applications.
    const std::optional<std::uint64_t>& launchTime() const { return launchTime_; }
    // When it joined the registry of our processes: lower is earlier. Joins take turns, so an
    // instance that joined earlier is always visible to one that joined later. None for the
    // desktop's applications and processes outside the registry.
    const std::optional<std::uint64_t>& launchOrder() const { return launchOrder_; }
    // Whether it started before `other`: by launch order when both have one, else by launch time,
    // then by the lower process identifier, so that every process orders any two the same way,
    // however close together they started.
    bool launchedBefore(const RunningApplication& other) const;
    // Whether it is the desktop's active application.
    bool isActive() const;
    bool isTerminated() const { return terminated_.load(); }

    // Makes it the desktop's active application. False when it has terminated.
    bool activate(ApplicationActivationOptions options);
    // Asks it to quit (SIGTERM; for this process: terminate() of the application on a later
    // main-queue turn). False when it has terminated or cannot be reached.
    bool terminate();
    // Ends it at once (SIGKILL). False when it has terminated or cannot be reached.
    bool forceTerminate();

    ~RunningApplication() override;

private:
    friend class RunningApplicationRegistry;
    enum class Kind { current, process, desktop };

    RunningApplication(Kind kind, pid_t pid, std::optional<std::string> bundleIdentifier, std::optional<Url> bundleURL,
                       std::shared_ptr<ProcessHandle> process, std::optional<std::uint64_t> launchTime,
                       std::optional<std::uint64_t> launchOrder);
    // On the main queue, once the application ended.
    void markTerminated();
    bool signal(int signalNumber);

    const Kind kind_;
    const pid_t pid_;
    const std::optional<std::string> bundleIdentifier_;
    const std::optional<Url> bundleURL_;
    const std::shared_ptr<ProcessHandle> process_;  // real processes: the pidfd
    const std::optional<std::uint64_t> launchTime_;
    const std::optional<std::uint64_t> launchOrder_;
    // A child this process started without a pidfd, until it is reaped: its identifier cannot name
    // another process before that, so it is signalled by number. Guarded by childMutex_.
    bool unreapedChild_ = false;
    std::mutex childMutex_;
    std::atomic<bool> terminated_{false};
};

} // namespace platform

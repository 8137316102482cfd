#pragma once
// The moment at which a starting instance of our bundle takes its role: main instance, observer
// or quitting. Turns are taken one at a time across processes (the registry folder's lock is held
// from the count until the role is in this process's entry), so launches at the same moment
// decide as if one had followed the other, each seeing every role taken before it. A main
// instance counts with its observer from the moment it takes its role, before that observer is
// launched; one that asked to quit no longer counts.
// The count reads every place the registry may be in that exists and can be read, so instances
// whose folder turned unusable (full, read-only) while they ran still count. When the registry
// cannot be trusted to hold everyone (its lock was not had within its time limit, a preferred
// place was passed over, a private runtime folder among them, the folder had to be made, or a
// place could not be read), the running processes of the bundle that started before this one are
// looked up directly as well, their role told by their arguments. Each reason is logged. A process
// is named by its identifier and start time throughout, and one that ended but was not reaped yet
// (a zombie) no longer runs. Main thread.
#include "platform/appkit/InstanceRole.h"
#include "platform/appkit/ProcessRegistry.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class RunningApplication;

class LaunchTurn {
public:
    struct Other {
        // Null for a main instance's observer that is still being launched, or that ended (the
        // main instance keeps its place for one).
        std::shared_ptr<RunningApplication> application;
        InstanceRole role = InstanceRole::undecided;
    };

    // The environment variable through which a launch of ours names the instance that launched it
    // ("<pid>-<start time>"), so the new process can tell that its launcher has ended even when
    // that happened before it could look.
    static constexpr const char* launcherVariable = "VELMORA_LAUNCHER";

    // Joins the registry when this process has not yet, then waits for its turn and counts: at most
    // ProcessRegistry::turnLimit in all, the join's wait included. A process found outside every registry
    // counts as an observer when `observerArgument` is one of its arguments, else as a main
    // instance.
    explicit LaunchTurn(const std::string& bundleIdentifier, const std::string& observerArgument = {});
    ~LaunchTurn();
    LaunchTurn(const LaunchTurn&) = delete;
    LaunchTurn& operator=(const LaunchTurn&) = delete;

    // The other instances as a start-up decision counts them, in the order they joined: each main
    // instance followed by its observer (unless this process is that observer), then the observers
    // no main instance names (see LaunchCensus). Those that asked to quit are not counted. The
    // instance that launched this process counts as a main instance even when it could not record
    // its role (or no registry can be used, or it cannot be recognised as the bundle: the launcher
    // variable names it).
    const std::vector<Other>& others() const { return others_; }
    // The instance of our bundle that launched this process, while it runs (whatever its role); when
    // it ended before this count, an application that has terminated (launcherEnded()); null when
    // none of ours launched this process.
    const std::shared_ptr<RunningApplication>& launcher() const { return launcher_; }
    // The instance that launched this process has ended already.
    bool launcherEnded() const { return launcherEnded_; }
    // The first observer that no main instance names and that is in the registry this instance
    // records in (so it learns of its adoption): the one a new main instance adopts.
    const std::shared_ptr<RunningApplication>& loneObserver() const { return loneObserver_; }

    // Records the role in this process's entry and ends the turn; later calls do nothing. A main
    // instance takes the lone observer as its own (InstanceRoles::claimedObserver()) when that
    // claim can be recorded, else its observer counts as being launched until
    // InstanceRoles::recordObserver().
    void settle(InstanceRole role);

private:
    void count(const std::string& bundleIdentifier, const std::string& observerArgument);

    ProcessRegistry::Turn turn_;
    std::vector<Other> others_;
    std::shared_ptr<RunningApplication> launcher_;
    std::shared_ptr<RunningApplication> loneObserver_;
    bool settled_ = false;
    bool launcherEnded_ = false;
};

} // namespace platform

#pragma once
// The moment at which a starting instance of our bundle takes its role: main instance, observer
// or quitting. Turns are taken one at a time across processes (the registry folder's lock is held
// from the count until the role is in this process's entry), so launches at the same moment
// decide as if one had followed the other, each seeing every role taken before it. A main
// instance counts with its observer from the moment it takes its role, before that observer is
// launched; one that asked to quit no longer counts. Main thread.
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

    // Joins the registry when this process has not yet, then waits for its turn and counts.
    explicit LaunchTurn(const std::string& bundleIdentifier);
    ~LaunchTurn();
    LaunchTurn(const LaunchTurn&) = delete;
    LaunchTurn& operator=(const LaunchTurn&) = delete;

    // The other instances as a start-up decision counts them, in the order they joined: each main
    // instance followed by its observer (unless this process is that observer), then the observers
    // no main instance names. Instances without a role yet, and those that asked to quit, are not
    // counted. The instance that launched this process counts as a main instance even when it
    // could not record its role (or no registry can be used).
    const std::vector<Other>& others() const { return others_; }
    // The instance of our bundle that launched this process, while it runs (whatever its role);
    // null otherwise.
    const std::shared_ptr<RunningApplication>& launcher() const { return launcher_; }
    // The first observer that no main instance names: the one a new main instance adopts.
    const std::shared_ptr<RunningApplication>& loneObserver() const { return loneObserver_; }

    // Records the role in this process's entry and ends the turn; later calls do nothing. A main
    // instance takes the lone observer as its own (InstanceRoles::claimedObserver()), else its
    // observer counts as being launched until InstanceRoles::recordObserver().
    void settle(InstanceRole role);

private:
    void count(const std::string& bundleIdentifier);

    ProcessRegistry::Turn turn_;
    std::vector<Other> others_;
    std::shared_ptr<RunningApplication> launcher_;
    std::shared_ptr<RunningApplication> loneObserver_;
    bool settled_ = false;
};

} // namespace platform

#pragma once
// This process's role among the instances of our bundle, once its launch turn (LaunchTurn) has
// settled it, and what a role keeps in the registry afterwards: a main instance names its
// observer there, and an observer learns from there which main instance has taken it as its
// own. Main thread unless said otherwise.
#include "platform/appkit/InstanceRole.h"

#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>

namespace platform {

class RunningApplication;

class InstanceRoles {
public:
    using AdoptionHandler = std::function<void(const std::shared_ptr<RunningApplication>& mainInstance)>;

    // The role settled at launch; undecided before (and in processes that never take a turn).
    // Any thread.
    static InstanceRole role();
    // The lone observer a main instance took as its own at its turn; null otherwise.
    static std::shared_ptr<RunningApplication> claimedObserver();
    // A main instance names its observer (null: it has none), replacing the one being launched
    // or claimed. Does nothing unless this process settled as the main instance.
    static void recordObserver(const std::shared_ptr<RunningApplication>& observer);

    // Calls `handler` on the main queue with the main instance that names this process as its
    // observer, at once when one does and then whenever that changes (a new main instance adopting
    // a lone observer). Watches the registry on a thread of its own, started on the first call;
    // later calls replace the handler. Nothing without a registry.
    static void watchForAdoption(AdoptionHandler handler);

private:
    friend class LaunchTurn;
    static void settled(InstanceRole role, std::shared_ptr<RunningApplication> claimed);
};

} // namespace platform

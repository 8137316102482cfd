#include "platform/appkit/LaunchCensus.h"

#include <algorithm>

namespace platform {

namespace {

// Whether a main instance's observer entry names that process: the same identifier, and the same
// start time when the entry recorded one.
bool names(const LaunchCensus::Instance& main, pid_t pid, std::uint64_t startTime) {
    return main.observer && *main.observer == pid && pid != 0 &&
           (!main.observerStartTime || *main.observerStartTime == startTime);
}

} // namespace

LaunchCensus LaunchCensus::count(const std::vector<Instance>& instances, pid_t self, pid_t launcher,
                                 std::uint64_t selfStartTime) {
    LaunchCensus census;
    const auto found = [&](pid_t pid) {
        return std::find_if(instances.begin(), instances.end(), [pid](const Instance& i) { return i.pid == pid; });
    };
    const auto isMain = [&](const Instance& instance) {
        return instance.role == InstanceRole::main ||
               (instance.pid == launcher && instance.role == InstanceRole::undecided);
    };
    // The observer this process's launcher is waiting for: the one it names (a launcher that names
    // this pid but is not this process's launcher names an observer that ended and whose pid was
    // reused), or the one it is launching.
    if (const auto own = found(launcher); launcher != 0 && own != instances.end() && isMain(*own)) {
        const bool unrecorded = own->role == InstanceRole::undecided;
        if (unrecorded || (own->observer && *own->observer == 0) || names(*own, self, selfStartTime)) {
            census.others.push_back({launcher, InstanceRole::main});
            return census;
        }
    }

    const auto named = [&](const Instance& instance) {
        return std::any_of(instances.begin(), instances.end(), [&](const Instance& main) {
            return main.pid != self && isMain(main) && names(main, instance.pid, instance.startTime);
        });
    };
    for (const auto& instance : instances) {
        if (instance.pid == self) continue;
        // Without a role yet: an observer its main instance names is counted with it; any other
        // that started earlier may still decide as a main instance and launch its observer.
        if (instance.role == InstanceRole::undecided && instance.pid != launcher) {
            if (!instance.earlier || named(instance)) continue;
            census.others.push_back({instance.pid, InstanceRole::main});
            census.others.push_back({0, InstanceRole::observer});
            continue;
        }
        if (!isMain(instance)) continue;
        census.others.push_back({instance.pid, InstanceRole::main});
        const auto observer = instance.role == InstanceRole::undecided ? std::optional<pid_t>(0) : instance.observer;
        if (!observer) continue;
        if (*observer == 0) {
            census.others.push_back({0, InstanceRole::observer});
            continue;
        }
        const auto it = found(*observer);
        const bool runs = it != instances.end() && it->pid != self && names(instance, it->pid, it->startTime);
        census.others.push_back({runs ? *observer : 0, InstanceRole::observer});
    }
    for (const auto& instance : instances) {
        if (instance.pid == self || instance.role != InstanceRole::observer || named(instance)) continue;
        if (census.loneObserver == 0 && instance.claimable) census.loneObserver = instance.pid;
        census.others.push_back({instance.pid, InstanceRole::observer});
    }
    return census;
}

} // namespace platform

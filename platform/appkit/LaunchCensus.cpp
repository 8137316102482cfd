#include "platform/appkit/LaunchCensus.h"

#include <set>

namespace platform {

LaunchCensus LaunchCensus::count(const std::vector<Instance>& instances, pid_t self, pid_t launcher) {
    LaunchCensus census;
    std::set<pid_t> running, named;
    for (const auto& instance : instances) running.insert(instance.pid);
    for (const auto& instance : instances) {
        if (instance.pid == self) continue;
        const bool unrecordedLauncher = instance.pid == launcher && instance.role == InstanceRole::undecided;
        if (instance.role != InstanceRole::main && !unrecordedLauncher) continue;
        census.others.push_back({instance.pid, InstanceRole::main});
        // A launcher that recorded nothing launched this process as its observer.
        const auto observer = unrecordedLauncher ? std::optional<pid_t>(0) : instance.observer;
        if (!observer || *observer == self) continue;
        if (*observer == 0) {
            if (instance.pid != launcher) census.others.push_back({0, InstanceRole::observer});
            continue;
        }
        named.insert(*observer);
        census.others.push_back({running.contains(*observer) ? *observer : 0, InstanceRole::observer});
    }
    for (const auto& instance : instances) {
        if (instance.pid == self || instance.role != InstanceRole::observer || named.contains(instance.pid)) continue;
        if (census.loneObserver == 0) census.loneObserver = instance.pid;
        census.others.push_back({instance.pid, InstanceRole::observer});
    }
    return census;
}

} // namespace platform

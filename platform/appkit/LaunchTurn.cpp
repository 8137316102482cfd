#include "platform/appkit/LaunchTurn.h"

#include "platform/appkit/InstanceRoles.h"
#include "platform/appkit/LaunchCensus.h"
#include "platform/appkit/RunningApplication.h"
#include "platform/appkit/RunningApplicationRegistry.h"
#include "platform/foundation/Diagnostics.h"

#include <algorithm>
#include <map>
#include <unistd.h>

namespace platform {

LaunchTurn::LaunchTurn(const std::string& bundleIdentifier) {
    // Joined before the turn: joining takes the same lock.
    RunningApplicationRegistry::current();
    turn_ = ProcessRegistry::shared().takeTurn();
    count(bundleIdentifier);
}

LaunchTurn::~LaunchTurn() = default;

void LaunchTurn::count(const std::string& bundleIdentifier) {
    auto& registry = ProcessRegistry::shared();
    const pid_t self = ::getpid();
    const pid_t parent = ::getppid();
    auto members = registry.members(bundleIdentifier);
    if (registry.folder() && !registry.readable())
        reportDiagnostic("The registry of running instances in " + *registry.folder() +
                         " cannot be read now; the instances seen before still count.");
    std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) {
        return a.process.launchOrder < b.process.launchOrder;
    });
    // The parent, when it is an instance of this bundle: the main instance that launched this
    // observer, or the observer that relaunched this main instance. Checked directly when the
    // registry does not hold it.
    const auto isParent = [parent](const ProcessRegistry::Member& member) { return member.process.pid == parent; };
    if (parent > 1 && std::none_of(members.begin(), members.end(), isParent))
        if (auto inspected = ProcessRegistry::inspect(parent, bundleIdentifier)) members.insert(members.begin(), *inspected);

    std::vector<LaunchCensus::Instance> instances;
    std::map<pid_t, std::shared_ptr<RunningApplication>> applications;
    for (const auto& member : members) {
        instances.push_back({member.process.pid, member.role, member.observer});
        applications[member.process.pid] = RunningApplicationRegistry::forRegisteredProcess(member);
    }
    const auto launcher = std::find_if(members.begin(), members.end(), isParent);
    if (launcher != members.end()) launcher_ = applications[parent];

    const auto census = LaunchCensus::count(instances, self, launcher != members.end() ? parent : 0);
    for (const auto& counted : census.others)
        others_.push_back({counted.pid != 0 ? applications[counted.pid] : nullptr, counted.role});
    if (census.loneObserver != 0) loneObserver_ = applications[census.loneObserver];
}

void LaunchTurn::settle(InstanceRole role) {
    if (settled_) return;
    settled_ = true;
    std::shared_ptr<RunningApplication> claimed = role == InstanceRole::main ? loneObserver_ : nullptr;
    if (const auto own = RunningApplicationRegistry::ownProcess()) {
        const std::optional<pid_t> observer =
            role == InstanceRole::main ? std::optional(claimed ? claimed->processIdentifier() : 0) : std::nullopt;
        if (!ProcessRegistry::shared().record(*own, role, observer))
            reportDiagnostic("The registry of running instances cannot record this instance's role; "
                             "instances launched later may not count it.");
    }
    InstanceRoles::settled(role, std::move(claimed));
    turn_ = ProcessRegistry::Turn();
}

} // namespace platform

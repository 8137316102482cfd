#include "platform/appkit/LaunchTurn.h"

#include "platform/appkit/InstanceRoles.h"
#include "platform/appkit/LaunchCensus.h"
#include "platform/appkit/RunningApplication.h"
#include "platform/appkit/ProcessStatus.h"
#include "platform/appkit/RunningApplicationRegistry.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Diagnostics.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

struct NamedLauncher {
    pid_t pid = 0;
    std::uint64_t startTime = 0;
};

// The instance named by the launcher variable; none when there is none or it is not "<pid>-<start>".
std::optional<NamedLauncher> namedLauncher() {
    const char* value = std::getenv(LaunchTurn::launcherVariable);
    if (!value) return std::nullopt;
    const std::string_view text(value);
    const auto dash = text.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const auto pid = parseDecimal(text.substr(0, dash));
    const auto start = parseDecimal(text.substr(dash + 1));
    if (!pid || !start || *pid == 0 || *pid > 4194304) return std::nullopt;
    return NamedLauncher{static_cast<pid_t>(*pid), *start};
}

} // namespace

LaunchTurn::LaunchTurn(const std::string& bundleIdentifier, const std::string& observerArgument) {
    // Joined before the turn: joining takes the same lock.
    RunningApplicationRegistry::current();
    auto& registry = ProcessRegistry::shared();
    // One wait in all: a join that waited for a stopped holder leaves only the rest of the limit.
    const auto limit = std::max(ProcessRegistry::turnLimit - registry.ownJoinWait(), std::chrono::milliseconds(0));
    turn_ = registry.takeTurn(limit);
    if (turn_.timedOut())
        reportDiagnostic(ProcessRegistry::diagnosticLabel,
                         "The registry of running instances in " + registry.folder().value_or(std::string()) +
                             " stayed locked for " + std::to_string(ProcessRegistry::turnLimit.count()) +
                             " ms (an instance may be stopped inside its launch); this launch decides from the "
                             "entries it can read and the running instances it finds.");
    count(bundleIdentifier, observerArgument);
}

LaunchTurn::~LaunchTurn() = default;

void LaunchTurn::count(const std::string& bundleIdentifier, const std::string& observerArgument) {
    auto& registry = ProcessRegistry::shared();
    const pid_t self = ::getpid();
    const pid_t parent = ::getppid();
    const auto own = RunningApplicationRegistry::ownProcess();
    const std::uint64_t ownStart = own ? own->startTime : processStartTime(self).value_or(0);
    // Started before this launch (the lower identifier first within one clock tick): one order that
    // every launch reads alike, whether it finds the other in a registry or only in /proc, so two
    // launches that have not recorded their roles never both take the other for the earlier one.
    const auto earlier = [&](const ProcessRegistry::Member& member) {
        if (member.process.startTime != ownStart) return member.process.startTime < ownStart;
        return member.process.pid < self;
    };

    struct Counted {
        ProcessRegistry::Member member;
        bool earlier = true;
        bool claimable = false;
    };
    std::vector<Counted> members;
    for (auto& member : registry.members(bundleIdentifier)) {
        const bool before = earlier(member);
        // Only a lone observer in the registry this instance records in learns that it was taken.
        members.push_back({std::move(member), before, true});
    }
    std::vector<std::string> doubts;
    if (registry.folder() && !registry.readable()) {
        reportDiagnostic(ProcessRegistry::diagnosticLabel,
                         "The registry of running instances in " + *registry.folder() +
                             " cannot be read now; the instances seen before still count.");
        doubts.push_back(*registry.folder() + " cannot be read");
    }
    if (!registry.folder()) doubts.push_back("no place for it works");
    if (turn_.timedOut()) doubts.push_back("its lock was not had in time");
    if (registry.chosenInDoubt())
        doubts.push_back(
            "its folder is new, or a place preferred to it (a private runtime folder among them) was passed over");

    std::set<pid_t> seen;
    for (const auto& counted : members) seen.insert(counted.member.process.pid);
    // Instances whose folder turned unusable (full, read-only) while they ran are still there,
    // where this launch would no longer choose to be.
    for (const auto& folder : ProcessRegistry::candidateFolders()) {
        if (folder == registry.folder()) continue;
        struct stat info {};
        if (::lstat(folder.c_str(), &info) != 0) continue;
        ProcessRegistry other(folder, true);
        for (auto& member : other.members(bundleIdentifier))
            if (seen.insert(member.process.pid).second) {
                const bool before = earlier(member);
                members.push_back({std::move(member), before, false});
            }
        if (!other.readable()) doubts.push_back(folder + " cannot be read");
    }
    // Every launch also looks through /proc once: an earlier launch that has not joined yet (or
    // joined a place this one cannot see) counts as surely as one the registry holds.
    {
        std::vector<ProcessRegistry::Member> outside;
        bool observerOutside = false;
        for (auto& found : ProcessRegistry::earlierProcesses(bundleIdentifier)) {
            if (seen.contains(found.member.process.pid)) continue;
            const bool observer = !observerArgument.empty() && std::find(found.arguments.begin(), found.arguments.end(),
                                                                        observerArgument) != found.arguments.end();
            found.member.role = observer ? InstanceRole::observer : InstanceRole::main;
            observerOutside = observerOutside || observer;
            outside.push_back(std::move(found.member));
        }
        // A main instance found this way counts with an observer: the one found with it, else one
        // that is being launched or ended (its place is kept, as the registry would keep it).
        for (auto& member : outside)
            if (member.role == InstanceRole::main && !observerOutside) member.observer = 0;
        // Said only when it changes the count: a first start (a new folder) finds nobody.
        std::string reasons;
        for (const auto& doubt : doubts) reasons += (reasons.empty() ? "" : "; ") + doubt;
        if (!outside.empty() && !doubts.empty())
            reportDiagnostic(ProcessRegistry::diagnosticLabel,
                             "The registry of running instances may not hold every instance (" + reasons + "); " +
                                 std::to_string(outside.size()) +
                                 " running instance(s) that started earlier were found outside it and count too.");
        for (auto& member : outside) members.push_back({std::move(member), true, false});
    }
    std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) {
        return a.member.process.launchOrder < b.member.process.launchOrder;
    });
    // The parent, when it is an instance of this bundle: the main instance that launched this
    // observer, or the observer that relaunched this main instance. Checked directly when the
    // registry does not hold it; when it cannot be recognised as the bundle that way either (it has
    // no entry and runs under a tool such as valgrind, whose executable link names the tool), the
    // launcher variable still names it.
    const auto isParent = [parent](const Counted& counted) { return counted.member.process.pid == parent; };
    const auto named = namedLauncher();
    if (parent > 1 && std::none_of(members.begin(), members.end(), isParent)) {
        auto inspected = ProcessRegistry::inspect(parent, bundleIdentifier);
        const auto bundle = Bundle::main();
        if (!inspected && named && named->pid == parent && bundle)
            inspected = ProcessRegistry::identify(parent, named->startTime, bundleIdentifier, bundle->path());
        if (inspected) members.insert(members.begin(), {std::move(*inspected), true, false});
    }

    std::vector<LaunchCensus::Instance> instances;
    std::map<pid_t, std::shared_ptr<RunningApplication>> applications;
    for (const auto& [member, before, claimable] : members) {
        instances.push_back({member.process.pid, member.role, member.observer, member.observerStartTime,
                             member.process.startTime, before, claimable});
        applications[member.process.pid] = RunningApplicationRegistry::forRegisteredProcess(member);
    }
    const auto launcher = std::find_if(members.begin(), members.end(), isParent);
    if (launcher != members.end()) launcher_ = applications[parent];
    // The instance that launched this one ended before this count (it crashed at its start, say;
    // it may not have been reaped yet): its end is what an observer exists for, not a first start.
    if (named && !launcher_ && named->pid != self && !processRuns(named->pid, named->startTime)) {
        launcherEnded_ = true;
        launcher_ = RunningApplicationRegistry::forEndedProcess(named->pid, bundleIdentifier, named->startTime);
    }

    const auto census = LaunchCensus::count(instances, self, launcher != members.end() ? parent : 0, ownStart);
    for (const auto& counted : census.others)
        others_.push_back({counted.pid != 0 ? applications[counted.pid] : nullptr, counted.role});
    if (census.loneObserver != 0) loneObserver_ = applications[census.loneObserver];
}

void LaunchTurn::settle(InstanceRole role) {
    if (settled_) return;
    settled_ = true;
    std::shared_ptr<RunningApplication> claimed = role == InstanceRole::main ? loneObserver_ : nullptr;
    const auto own = RunningApplicationRegistry::ownProcess();
    // The lone observer learns that it was taken from this entry alone: one that cannot be written
    // claims nothing, and this main instance launches an observer of its own.
    if (claimed && (!own || !ProcessRegistry::shared().record(*own, role, claimed->processIdentifier(),
                                                              claimed->launchTime())))
        claimed = nullptr;
    if (own && !claimed) {
        const std::optional<pid_t> observer = role == InstanceRole::main ? std::optional<pid_t>(0) : std::nullopt;
        if (!ProcessRegistry::shared().record(*own, role, observer))
            reportDiagnostic(ProcessRegistry::diagnosticLabel,
                             "The registry of running instances cannot record this instance's role; "
                             "instances launched later may not count it.");
    }
    InstanceRoles::settled(role, std::move(claimed));
    turn_ = ProcessRegistry::Turn();
}

} // namespace platform

/*
 * Maps processes to shared RunningApplication objects. A process-wide map from pid to a weak
 * pointer and start time lets repeated lookups return the same live object. The
 * RunningApplicationRegistry factories build objects for this process, registry members, children
 * just launched, already ended processes and simulated desktop applications, and tie each to an
 * end notification (ProcessWatcher, a waiting thread or a desktop observer) that reaches
 * markTerminated() on the main queue. The public methods then act by kind: signals for real
 * processes, Desktop calls for simulated ones and a main-queue quit for this process.
 */
#include "platform/appkit/RunningApplication.h"

#include "platform/appkit/Application.h"
#include "platform/appkit/ProcessHandle.h"
#include "platform/appkit/ProcessStatus.h"
#include "platform/appkit/ProcessWatcher.h"
#include "platform/appkit/RunningApplicationRegistry.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/KeynoteSimulation.h"
#include "platform/desktop/PowerPointSimulation.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Bundle.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

struct Registered {
    std::weak_ptr<RunningApplication> application;
    // Zero for desktop applications and when a start time could not be read.
    std::uint64_t startTime = 0;  // real processes only
};

struct Registry {
    std::mutex mutex;
    // remember() overwrites records but none is ever erased; once the object is released its
    // expired weak pointer makes lookUp() miss.
    std::map<pid_t, Registered> byPid;
    std::weak_ptr<Desktop> observedDesktop;
    Desktop::ObserverToken observerToken = 0;
};

Registry& registry() {
    // Never destroyed, so lookups from other threads during exit still find it.
    static auto* instance = new Registry;
    return *instance;
}

// A registered, still running application for that process, if any.
std::shared_ptr<RunningApplication> lookUp(pid_t pid, std::optional<std::uint64_t> startTime) {
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    auto it = reg.byPid.find(pid);
    if (it == reg.byPid.end()) return nullptr;
    auto application = it->second.application.lock();
    // A terminated object is not handed out, so a later process that takes the same number gets a
    // new object.
    if (!application || application->isTerminated()) return nullptr;
    // For example pid 500 recorded with start 1200 but asked for with start 1350 is another
    // process under a reused number: null, and the caller builds a fresh object.
    if (startTime && it->second.startTime != *startTime) return nullptr;
    return application;
}

void remember(pid_t pid, const std::shared_ptr<RunningApplication>& application, std::uint64_t startTime) {
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    // Replaces any earlier record for the pid, alive or not.
    reg.byPid[pid] = {application, startTime};
}

// This process's registry entry, taken out again at an orderly exit (readers drop it anyway once
// the process is gone). Never destroyed: the exit handler reads it.
std::optional<BundleProcess>& ownEntry() {
    static auto* entry = new std::optional<BundleProcess>;
    return *entry;
}

void removeOwnEntry() {
    // Not in a child that fork()ed without exec.
    if (ownEntry() && ownEntry()->pid == ::getpid()) ProcessRegistry::shared().remove(*ownEntry());
}

// The identifiers of the applications the desktop simulates: never processes of ours, so their
// lookups (every monitor tick makes them) stay in memory.
bool isSimulatedIdentifier(const std::string& bundleIdentifier) {
    return bundleIdentifier == KeynoteSimulation::identifier || bundleIdentifier == PowerPointSimulation::identifier;
}

} // namespace

std::shared_ptr<RunningApplication> RunningApplicationRegistry::current() {
    // Built once on first use; the shared_ptr is heap-allocated and never freed, so this process's
    // object outlives every static.
    static auto* instance = [] {
        const auto bundle = Bundle::main();
        std::optional<std::string> identifier;
        std::optional<Url> url;
        if (bundle) {
            identifier = bundle->identifier();
            url = bundle->url();
        }
        const pid_t pid = ::getpid();
        // Other instances of our bundle find this one through the registry from now on.
        if (identifier) {
            // Joins the registry only when the main bundle has an identifier, and registers the
            // exit-time removal only when joining succeeded.
            ownEntry() = ProcessRegistry::shared().add(pid);
            if (ownEntry()) std::atexit(removeOwnEntry);
        }
        const auto startTime = processStartTime(pid);
        auto* made = new std::shared_ptr<RunningApplication>(
            new RunningApplication(RunningApplication::Kind::current, pid, identifier, url, ProcessHandle::open(pid),
                                   startTime, ownEntry() ? std::optional(ownEntry()->launchOrder) : std::nullopt));
        // An unknown start time is recorded as 0.
        remember(pid, *made, startTime.value_or(0));
        return made;
    }();
    return *instance;
}

std::optional<BundleProcess> RunningApplicationRegistry::ownProcess() {
    // Called first so that ownEntry() has been filled in.
    current();
    return ownEntry();
}

std::shared_ptr<RunningApplication> RunningApplicationRegistry::forRegisteredProcess(const ProcessRegistry::Member& member) {
    const auto& process = member.process;
    // This process's own object knows its identifier; no system call per member.
    if (auto own = current(); process.pid == own->processIdentifier()) return own;
    // The start time check keeps an object of an earlier process with a reused pid from being
    // returned.
    if (auto known = lookUp(process.pid, process.startTime)) return known;
    std::shared_ptr<RunningApplication> application(new RunningApplication(
        RunningApplication::Kind::process, process.pid, process.bundleIdentifier, Url::fileUrl(process.bundlePath, true),
        member.handle, process.startTime, process.launchOrder));
    remember(process.pid, application, process.startTime);
    std::weak_ptr<RunningApplication> weak = application;
    // The weak capture keeps the watcher from holding the object alive; reap is false here, and
    // only forLaunchedChild() asks the watcher to reap.
    ProcessWatcher::shared().watch(member.handle, false, [weak] { reportEnded(weak); });
    return application;
}

std::shared_ptr<RunningApplication> RunningApplicationRegistry::forLaunchedChild(pid_t pid,
                                                                                 std::optional<std::string> bundleIdentifier,
                                                                                 const std::string& bundlePath) {
    // Our own child cannot be reaped (and its number reused) by anyone but the watcher.
    auto handle = ProcessHandle::open(pid);
    const auto startTime = processStartTime(pid);
    // posix_spawn() returns once the child runs the bundle's executable, so it can be entered now.
    const auto entry = handle ? ProcessRegistry::shared().add(pid) : std::nullopt;
    std::shared_ptr<RunningApplication> application(new RunningApplication(
        RunningApplication::Kind::process, pid, std::move(bundleIdentifier), Url::fileUrl(bundlePath, true), handle,
        startTime, entry ? std::optional(entry->launchOrder) : std::nullopt));
    // Without pidfds (a tool such as valgrind may not pass them on) a thread of its own waits for
    // the child's end; until it is reaped the child is signalled by number, so that a quit still
    // ends its observer and hears that it did. Such a child has no registry entry.
    if (!handle) application->unreapedChild_ = true;  // before any other thread can see it
    remember(pid, application, startTime.value_or(0));
    if (!handle) {
        std::thread([application = std::weak_ptr<RunningApplication>(application), pid] {
            siginfo_t info{};
            // WNOWAIT waits for the end without reaping, so the pid cannot be reused while
            // unreapedChild_ is cleared under childMutex_; only after that does waitpid() reap it,
            // so signal() never sends to a number another process may have taken.
            while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {}
            if (auto held = application.lock()) {
                std::lock_guard lock(held->childMutex_);
                held->unreapedChild_ = false;
            }
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
            reportEnded(application);
        }).detach();
        return application;
    }
    std::weak_ptr<RunningApplication> weak = application;
    // Reaps the child, then removes its registry entry before reporting the end.
    ProcessWatcher::shared().watch(handle, true, [weak, entry] {
        if (entry) ProcessRegistry::shared().remove(*entry);
        reportEnded(weak);
    });
    return application;
}

std::shared_ptr<RunningApplication> RunningApplicationRegistry::forEndedProcess(pid_t pid,
                                                                               const std::string& bundleIdentifier,
                                                                               std::uint64_t startTime) {
    std::shared_ptr<RunningApplication> application(new RunningApplication(
        RunningApplication::Kind::process, pid, bundleIdentifier, std::nullopt, nullptr, startTime, std::nullopt));
    // Has no handle and is never remembered, so lookups do not return it; it turns terminated on a
    // later main-queue turn.
    reportEnded(application);
    return application;
}

std::shared_ptr<RunningApplication> RunningApplicationRegistry::forDesktopApplication(const SimulatedApplication& simulated) {
    const pid_t pid = simulated.processIdentifier();
    // Observes the desktop before the lookup so terminations are heard even for objects already
    // known.
    if (auto desktop = simulated.desktop()) observeDesktop(desktop);
    if (auto known = lookUp(pid, std::nullopt)) return known;
    std::shared_ptr<RunningApplication> application(new RunningApplication(
        RunningApplication::Kind::desktop, pid, simulated.bundleIdentifier(),
        Url::fileUrl("/Applications/" + simulated.name() + ".app", true), nullptr, std::nullopt, std::nullopt));
    remember(pid, application, 0);
    if (simulated.isTerminated()) reportEnded(application);
    return application;
}

void RunningApplicationRegistry::observeDesktop(const std::shared_ptr<Desktop>& desktop) {
    auto& reg = registry();
    {
        std::lock_guard lock(reg.mutex);
        // The same desktop returns early; a different one replaces the observed desktop, gets its
        // own observer, and its token overwrites the stored one.
        if (reg.observedDesktop.lock() == desktop) return;
        reg.observedDesktop = desktop;
    }
    const auto token = desktop->addObserver([](const DesktopEvent& event) {
        if (event.kind != DesktopEvent::Kind::terminated) return;
        const pid_t pid = event.pid;
        // Only terminated events are handled, and the lookup and marking happen on the main queue.
        DispatchQueue::main()->async([pid] {
            if (auto ended = lookUp(pid, std::nullopt)) ended->markTerminated();
        });
    });
    std::lock_guard lock(reg.mutex);
    reg.observerToken = token;
}

void RunningApplicationRegistry::reportEnded(const std::weak_ptr<RunningApplication>& application) {
    // If every holder has released the object by then, nothing is marked.
    DispatchQueue::main()->async([application] {
        if (auto ended = application.lock()) ended->markTerminated();
    });
}

RunningApplication::RunningApplication(Kind kind, pid_t pid, std::optional<std::string> bundleIdentifier,
                                       std::optional<Url> bundleURL, std::shared_ptr<ProcessHandle> process,
                                       std::optional<std::uint64_t> launchTime, std::optional<std::uint64_t> launchOrder)
    : kind_(kind),
      pid_(pid),
      bundleIdentifier_(std::move(bundleIdentifier)),
      bundleURL_(std::move(bundleURL)),
      process_(std::move(process)),
      launchTime_(launchTime),
      launchOrder_(launchOrder) {}

RunningApplication::~RunningApplication() = default;

std::shared_ptr<RunningApplication> RunningApplication::current() {
    return RunningApplicationRegistry::current();
}

std::vector<std::shared_ptr<RunningApplication>> RunningApplication::runningApplications(const std::string& bundleIdentifier) {
    std::vector<std::shared_ptr<RunningApplication>> result;
    // Simulated identifiers skip the registry, so their lookups read no files.
    if (!isSimulatedIdentifier(bundleIdentifier)) {
        for (const auto& member : ProcessRegistry::shared().members(bundleIdentifier))
            if (auto application = RunningApplicationRegistry::forRegisteredProcess(member)) result.push_back(application);
    }
    // Desktop applications are appended after the registry's processes.
    for (const auto& simulated : Desktop::current()->runningApplications(bundleIdentifier))
        result.push_back(RunningApplicationRegistry::forDesktopApplication(*simulated));
    return result;
}

std::shared_ptr<RunningApplication> RunningApplication::withProcessIdentifier(pid_t pid) {
    if (pid <= 0) return nullptr;
    // This process is answered from memory, with no registry or desktop lookup.
    if (pid == ::getpid()) return current();
    if (auto simulated = Desktop::current()->application(pid))
        return RunningApplicationRegistry::forDesktopApplication(*simulated);
    auto& registry = ProcessRegistry::shared();
    if (auto member = registry.member(pid)) return RunningApplicationRegistry::forRegisteredProcess(*member);
    // Without a registry an instance of our own bundle is checked directly, so that the one asked
    // for by number (an observer to adopt) is still found.
    if (!registry.folder())
        if (const auto identifier = current()->bundleIdentifier())
            if (auto member = ProcessRegistry::inspect(pid, *identifier))
                return RunningApplicationRegistry::forRegisteredProcess(*member);
    return nullptr;
}

bool RunningApplication::launchedBefore(const RunningApplication& other) const {
    // For example orders 4 and 7 give true; equal or missing orders fall through to launch time,
    // then to the pid, so two objects always compare the same way on every process.
    if (launchOrder_ && other.launchOrder_ && *launchOrder_ != *other.launchOrder_) return *launchOrder_ < *other.launchOrder_;
    if (launchTime_ && other.launchTime_ && *launchTime_ != *other.launchTime_) return *launchTime_ < *other.launchTime_;
    return pid_ < other.pid_;
}

bool RunningApplication::isActive() const {
    return !isTerminated() && Desktop::current()->isActive(pid_);
}

bool RunningApplication::activate(ApplicationActivationOptions) {
    if (isTerminated()) return false;
    return Desktop::current()->activate(pid_);
}

bool RunningApplication::terminate() {
    if (isTerminated()) return false;
    switch (kind_) {
    case Kind::current:
        // As the platform delivers a quit request: later, through the main loop.
        DispatchQueue::main()->async([] { Application::shared()->terminate(nullptr); });
        return true;
    case Kind::process:
        return signal(SIGTERM);
    case Kind::desktop:
        return Desktop::current()->terminate(pid_);
    }
    return false;
}

bool RunningApplication::forceTerminate() {
    if (isTerminated()) return false;
    // A desktop application is forced the same way it is asked, through Desktop::terminate().
    if (kind_ == Kind::desktop) return Desktop::current()->terminate(pid_);
    return signal(SIGKILL);
}

bool RunningApplication::signal(int signalNumber) {
    if (pid_ <= 0) return false;
    if (!process_) {
        std::lock_guard lock(childMutex_);
        // Without a handle only an unreaped child is signalled, checked under childMutex_ so the
        // waiting thread cannot reap it between the check and kill(); ended and handle-less
        // objects give false.
        return unreapedChild_ && ::kill(pid_, signalNumber) == 0;
    }
    return process_->sendSignal(signalNumber);
}

void RunningApplication::markTerminated() {
    // exchange() makes repeat calls harmless: only the first one notifies observers.
    if (terminated_.exchange(true)) return;
    didChangeValue(isTerminatedKey);
}

} // namespace platform

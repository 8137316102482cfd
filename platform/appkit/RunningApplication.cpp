#include "platform/appkit/RunningApplication.h"

#include "platform/appkit/Application.h"
#include "platform/appkit/BundleProcesses.h"
#include "platform/appkit/ProcessHandle.h"
#include "platform/appkit/ProcessWatcher.h"
#include "platform/appkit/RunningApplicationRegistry.h"
#include "platform/desktop/Desktop.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Bundle.h"

#include <csignal>
#include <map>
#include <mutex>
#include <unistd.h>

namespace platform {

namespace {

struct Registered {
    std::weak_ptr<RunningApplication> application;
    std::uint64_t startTime = 0;  // real processes only
};

struct Registry {
    std::mutex mutex;
    std::map<pid_t, Registered> byPid;
    std::weak_ptr<Desktop> observedDesktop;
    Desktop::ObserverToken observerToken = 0;
};

Registry& registry() {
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
    if (!application || application->isTerminated()) return nullptr;
    if (startTime && it->second.startTime != *startTime) return nullptr;
    return application;
}

void remember(pid_t pid, const std::shared_ptr<RunningApplication>& application, std::uint64_t startTime) {
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    reg.byPid[pid] = {application, startTime};
}

} // namespace

std::shared_ptr<RunningApplication> RunningApplicationRegistry::current() {
    static auto* instance = [] {
        const auto bundle = Bundle::main();
        std::optional<std::string> identifier;
        std::optional<Url> url;
        if (bundle) {
            identifier = bundle->identifier();
            url = bundle->url();
        }
        const pid_t pid = ::getpid();
        auto* made = new std::shared_ptr<RunningApplication>(new RunningApplication(
            RunningApplication::Kind::current, pid, identifier, url, ProcessHandle::open(pid)));
        remember(pid, *made, processStartTime(pid).value_or(0));
        return made;
    }();
    return *instance;
}

std::shared_ptr<RunningApplication> RunningApplicationRegistry::forBundleProcess(const BundleProcess& process) {
    if (process.pid == ::getpid()) return current();
    if (auto known = lookUp(process.pid, process.startTime)) return known;
    auto handle = ProcessHandle::open(process.pid);
    // The pidfd must refer to the process that was described, not to a later one with its number.
    if (!handle || processStartTime(process.pid) != process.startTime) return nullptr;
    std::shared_ptr<RunningApplication> application(new RunningApplication(
        RunningApplication::Kind::process, process.pid, process.bundleIdentifier,
        Url::fileUrl(process.bundlePath, true), handle));
    remember(process.pid, application, process.startTime);
    std::weak_ptr<RunningApplication> weak = application;
    ProcessWatcher::shared().watch(handle, false, [weak] { reportEnded(weak); });
    return application;
}

std::shared_ptr<RunningApplication> RunningApplicationRegistry::forLaunchedChild(pid_t pid,
                                                                                 std::optional<std::string> bundleIdentifier,
                                                                                 const std::string& bundlePath) {
    // Our own child cannot be reaped (and its number reused) by anyone but the watcher.
    auto handle = ProcessHandle::open(pid);
    std::shared_ptr<RunningApplication> application(new RunningApplication(
        RunningApplication::Kind::process, pid, std::move(bundleIdentifier), Url::fileUrl(bundlePath, true), handle));
    remember(pid, application, processStartTime(pid).value_or(0));
    // Without pidfds the end cannot be watched.
    if (!handle) return application;
    std::weak_ptr<RunningApplication> weak = application;
    ProcessWatcher::shared().watch(handle, true, [weak] { reportEnded(weak); });
    return application;
}

std::shared_ptr<RunningApplication> RunningApplicationRegistry::forDesktopApplication(const SimulatedApplication& simulated) {
    const pid_t pid = simulated.processIdentifier();
    if (auto desktop = simulated.desktop()) observeDesktop(desktop);
    if (auto known = lookUp(pid, std::nullopt)) return known;
    std::shared_ptr<RunningApplication> application(new RunningApplication(
        RunningApplication::Kind::desktop, pid, simulated.bundleIdentifier(),
        Url::fileUrl("/Applications/" + simulated.name() + ".app", true), nullptr));
    remember(pid, application, 0);
    if (simulated.isTerminated()) reportEnded(application);
    return application;
}

void RunningApplicationRegistry::observeDesktop(const std::shared_ptr<Desktop>& desktop) {
    auto& reg = registry();
    {
        std::lock_guard lock(reg.mutex);
        if (reg.observedDesktop.lock() == desktop) return;
        reg.observedDesktop = desktop;
    }
    const auto token = desktop->addObserver([](const DesktopEvent& event) {
        if (event.kind != DesktopEvent::Kind::terminated) return;
        const pid_t pid = event.pid;
        DispatchQueue::main()->async([pid] {
            if (auto ended = lookUp(pid, std::nullopt)) ended->markTerminated();
        });
    });
    std::lock_guard lock(reg.mutex);
    reg.observerToken = token;
}

void RunningApplicationRegistry::reportEnded(const std::weak_ptr<RunningApplication>& application) {
    DispatchQueue::main()->async([application] {
        if (auto ended = application.lock()) ended->markTerminated();
    });
}

RunningApplication::RunningApplication(Kind kind, pid_t pid, std::optional<std::string> bundleIdentifier,
                                       std::optional<Url> bundleURL, std::shared_ptr<ProcessHandle> process)
    : kind_(kind),
      pid_(pid),
      bundleIdentifier_(std::move(bundleIdentifier)),
      bundleURL_(std::move(bundleURL)),
      process_(std::move(process)) {}

RunningApplication::~RunningApplication() = default;

std::shared_ptr<RunningApplication> RunningApplication::current() {
    return RunningApplicationRegistry::current();
}

std::vector<std::shared_ptr<RunningApplication>> RunningApplication::runningApplications(const std::string& bundleIdentifier) {
    std::vector<std::shared_ptr<RunningApplication>> result;
    for (const auto& process : bundleProcesses(bundleIdentifier))
        if (auto application = RunningApplicationRegistry::forBundleProcess(process)) result.push_back(application);
    for (const auto& simulated : Desktop::current()->runningApplications(bundleIdentifier))
        result.push_back(RunningApplicationRegistry::forDesktopApplication(*simulated));
    return result;
}

std::shared_ptr<RunningApplication> RunningApplication::withProcessIdentifier(pid_t pid) {
    if (pid <= 0) return nullptr;
    if (pid == ::getpid()) return current();
    if (auto simulated = Desktop::current()->application(pid))
        return RunningApplicationRegistry::forDesktopApplication(*simulated);
    if (auto process = bundleProcess(pid)) return RunningApplicationRegistry::forBundleProcess(*process);
    return nullptr;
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
    if (kind_ == Kind::desktop) return Desktop::current()->terminate(pid_);
    return signal(SIGKILL);
}

bool RunningApplication::signal(int signalNumber) {
    if (pid_ <= 0 || !process_) return false;
    return process_->sendSignal(signalNumber);
}

void RunningApplication::markTerminated() {
    if (terminated_.exchange(true)) return;
    didChangeValue(isTerminatedKey);
}

} // namespace platform

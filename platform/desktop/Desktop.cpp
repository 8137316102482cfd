/*
 * Holds the process-wide current desktop and, for each desktop, its simulated applications, active
 * process, input delivery and handler hooks. The current desktop sits behind a mutex in a holder
 * that is never destroyed. startFromEnvironment and current build it on demand from the
 * environment, and install replaces it. Each Desktop guards its application list, active pid, own
 * name, handlers and observers with mutex_. It copies what it needs under that lock and calls
 * applications, handlers, observers and the trace only after releasing it. Launches, terminations
 * and activation changes reach observers through notify.
 */
#include "platform/desktop/Desktop.h"

#include "platform/desktop/Scenario.h"
#include "platform/desktop/Trace.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/ProcessInfo.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace platform {
namespace {

struct CurrentDesktop {
    std::mutex mutex;
    std::shared_ptr<Desktop> desktop;
};

CurrentDesktop& currentDesktop() {
    // The holder is allocated and never deleted, so no static destructor can run on it at process
    // exit.
    static auto* current = new CurrentDesktop;
    return *current;
}

// The watchdog instance of the bundle runs with "--observerMode"; it plays the scenario's
// observer actions and tags its trace lines, since it shares the main instance's output.
ScenarioProcess ownScenarioProcess() {
    const auto arguments = ProcessInfo::processInfo().arguments();
    // Only an exact "--observerMode" argument makes this the observer; any other process is the
    // main one.
    const bool observer = std::find(arguments.begin(), arguments.end(), "--observerMode") != arguments.end();
    return observer ? ScenarioProcess::observer : ScenarioProcess::main;
}

struct MadeDesktop {
    std::shared_ptr<Desktop> desktop;
    std::string error;
};

// The desktop VELMORA_DESKTOP names, its timeline started; the default one without it.
MadeDesktop desktopFromEnvironment() {
    const auto process = ownScenarioProcess();
    // The tag is set before the scenario loads, so lines traced during loading already carry it.
    if (process == ScenarioProcess::observer) Trace::shared().setProcessTag("observer");
    const char* path = std::getenv("VELMORA_DESKTOP");
    // An unset variable and an empty one both lead to the default desktop.
    if (!path || !*path) return {Desktop::makeDefault(), {}};
    auto result = Scenario::load(path);
    if (!result) return {nullptr, "desktop scenario refused: " + result.error};
    // The scenario's timeline is started for this process's role before its desktop is handed
    // back.
    result.scenario->play(process);
    return {result.scenario->desktop(), {}};
}

// How our process is named in the window list and the trace until appkit says otherwise: the
// bundle's name, else the executable's.
std::string defaultOwnName() {
    if (auto bundle = Bundle::main())
        if (auto name = bundle->infoDictionary().get("CFBundleName").stringValue(); name && !name->empty()) return *name;
    std::error_code error;
    // If the link cannot be read, the name becomes "pid" followed by the real process id, for
    // example "pid 4242".
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("pid ") + std::to_string(::getpid()) : executable.filename().string();
}

}  // namespace

Desktop::Desktop() : ownPid_(::getpid()), ownName_(defaultOwnName()) {}

Desktop::~Desktop() = default;

// A plain new is used because make_shared cannot reach the private constructor.
std::shared_ptr<Desktop> Desktop::make() { return std::shared_ptr<Desktop>(new Desktop()); }

std::shared_ptr<Desktop> Desktop::makeDefault() {
    auto desktop = make();
    desktop->windowServer().addScreen({1, Rect(0, 0, 1920, 1080), 1});
    return desktop;
}

std::optional<std::string> Desktop::startFromEnvironment() {
    auto& current = currentDesktop();
    {
        std::lock_guard lock(current.mutex);
        // An installed desktop counts as success, so nothing is built and no error is returned.
        if (current.desktop) return std::nullopt;
    }
    // Built outside the lock (loading a scenario traces and schedules work); the first one
    // installed wins.
    auto made = desktopFromEnvironment();
    if (!made.desktop) return made.error;
    std::lock_guard lock(current.mutex);
    // If another thread installed a desktop while this one was being built, theirs stays and this
    // one is dropped when made goes out of scope.
    if (!current.desktop) current.desktop = std::move(made.desktop);
    return std::nullopt;
}

std::shared_ptr<Desktop> Desktop::current() {
    auto& current = currentDesktop();
    {
        std::lock_guard lock(current.mutex);
        if (current.desktop) return current.desktop;
    }
    // Running on another desktop than the one asked for would make everything after it wrong;
    // the process stops as a refused start does (the executable checks first, so this is only
    // reached by a process that did not).
    if (auto error = startFromEnvironment()) {
        std::fprintf(stderr, "velmora: %s\n", error->c_str());
        // _Exit skips stream flushing and static destructors, so every output stream is flushed
        // here first so the message is not lost.
        std::fflush(nullptr);
        std::_Exit(EXIT_FAILURE);
    }
    std::lock_guard lock(current.mutex);
    return current.desktop;
}

void Desktop::install(std::shared_ptr<Desktop> desktop) {
    auto& current = currentDesktop();
    // previous is declared before the lock_guard, so it is destroyed after the guard releases the
    // mutex. Locals are destroyed in reverse order.
    std::shared_ptr<Desktop> previous;
    std::lock_guard lock(current.mutex);
    previous = std::exchange(current.desktop, std::move(desktop));
    // previous is released after the lock (its applications may trace while ending).
    (void)previous;
}

void Desktop::setOwnApplicationName(std::string name) {
    std::lock_guard lock(mutex_);
    ownName_ = std::move(name);
}

std::string Desktop::ownApplicationName() const {
    std::lock_guard lock(mutex_);
    return ownName_;
}

std::string Desktop::applicationName(pid_t pid) const {
    std::lock_guard lock(mutex_);
    // Our own pid is checked first. A pid that is neither ours nor in the list is named "pid N".
    if (pid == ownPid_) return ownName_;
    for (const auto& app : applications_)
        if (app->processIdentifier() == pid) return app->name();
    return "pid " + std::to_string(pid);
}

pid_t Desktop::addApplication(const std::shared_ptr<SimulatedApplication>& application) {
    // A null or already terminated application is not added and gets 0.
    if (!application || application->isTerminated()) return 0;
    pid_t pid;
    {
        std::lock_guard lock(mutex_);
        // Adding the same object again launches nothing and returns its current pid.
        if (std::find(applications_.begin(), applications_.end(), application) != applications_.end())
            return application->processIdentifier();
        pid = application->processIdentifier();
        auto used = [&](pid_t candidate) {
            return candidate == ownPid_ || std::any_of(applications_.begin(), applications_.end(), [&](auto& app) {
                       return app->processIdentifier() == candidate;
                   });
        };
        // An application keeps its own pid only when it is positive and not taken. Otherwise it
        // gets the next free counter value. For example, if nextPid_ is 5000001 and an application
        // already holds it, the loop moves to 5000002, which is assigned, and nextPid_ is left at
        // 5000003.
        if (pid <= 0 || used(pid)) {
            while (used(nextPid_)) ++nextPid_;
            pid = nextPid_++;
        }
        applications_.push_back(application);
    }
    // shared_from_this needs this desktop to be owned by a shared_ptr, which make provides.
    // Attaching, tracing, didLaunch and the notification all run after the lock is released.
    application->attach(shared_from_this(), pid);
    Trace::shared().emit("desktop", "launched " + application->name() + " (" + application->bundleIdentifier() + ")");
    application->didLaunch();
    notify({DesktopEvent::Kind::launched, pid, std::nullopt});
    return pid;
}

std::shared_ptr<SimulatedApplication> Desktop::application(pid_t pid) const {
    std::lock_guard lock(mutex_);
    for (const auto& app : applications_)
        if (app->processIdentifier() == pid && !app->isTerminated()) return app;
    return nullptr;
}

std::vector<std::shared_ptr<SimulatedApplication>> Desktop::runningApplications() const {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<SimulatedApplication>> running;
    for (const auto& app : applications_)
        if (!app->isTerminated()) running.push_back(app);
    return running;
}

std::vector<std::shared_ptr<SimulatedApplication>> Desktop::runningApplications(const std::string& bundleIdentifier) const {
    auto running = runningApplications();
    // Filters a copy taken under one lock, so the result keeps launch order.
    std::erase_if(running, [&](auto& app) { return app->bundleIdentifier() != bundleIdentifier; });
    return running;
}

bool Desktop::terminate(pid_t pid) {
    auto app = application(pid);
    if (!app) return false;
    // The application list is not touched here; entries leave it only in applicationTerminated.
    app->terminate();
    return true;
}

void Desktop::applicationTerminated(pid_t pid) {
    std::optional<pid_t> wasActive;
    {
        std::lock_guard lock(mutex_);
        // Every entry with this pid is removed, not only the first.
        std::erase_if(applications_, [&](auto& app) { return app->processIdentifier() == pid; });
        if (active_ == pid) {
            wasActive = pid;
            active_.reset();
        }
    }
    // Whatever windows the application left behind go with it.
    for (const auto& window : windowServer_.windowsOf(pid)) windowServer_.removeWindow(window.number);
    notify({DesktopEvent::Kind::terminated, pid, std::nullopt});
    if (wasActive) {
        Trace::shared().emit("desktop", "no application is active");
        notify({DesktopEvent::Kind::activated, 0, wasActive});
    }
}

std::optional<pid_t> Desktop::activeProcessIdentifier() const {
    std::lock_guard lock(mutex_);
    return active_;
}

bool Desktop::isActive(pid_t pid) const {
    std::lock_guard lock(mutex_);
    return active_ == pid;
}

bool Desktop::activate(pid_t pid) {
    std::optional<pid_t> previous;
    std::string name;
    {
        std::lock_guard lock(mutex_);
        // Our own process counts as known even though it has no entry in applications_.
        bool known = pid == ownPid_;
        for (const auto& app : applications_) {
            if (app->processIdentifier() == pid && !app->isTerminated()) {
                known = true;
                name = app->name();
            }
        }
        if (!known) return false;
        // Activating the pid that is already active returns true without a trace or a
        // notification.
        if (active_ == pid) return true;
        previous = std::exchange(active_, pid);
        // Our own name comes from ownName_, because our process is not in applications_.
        if (pid == ownPid_) name = ownName_;
    }
    Trace::shared().emit("desktop", name + " is active");
    notify({DesktopEvent::Kind::activated, pid, previous});
    return true;
}

void Desktop::deactivate(pid_t pid) {
    {
        std::lock_guard lock(mutex_);
        if (active_ != pid) return;
        active_.reset();
    }
    Trace::shared().emit("desktop", "no application is active");
    // The notification reports no active application (pid 0), with the deactivated pid as the
    // previous one.
    notify({DesktopEvent::Kind::activated, 0, pid});
}

void Desktop::setOwnInputHandler(InputHandler handler) {
    std::lock_guard lock(mutex_);
    // An empty function is stored as null so that deliver can test the pointer. The shared pointer
    // lets a caller keep calling a handler it copied even after it is replaced.
    ownInputHandler_ = handler ? std::make_shared<const InputHandler>(std::move(handler)) : nullptr;
}

bool Desktop::deliver(const InputEvent& event) {
    std::optional<pid_t> target;
    if (event.windowNumber != 0) {
        // A window number that names no window falls back to the active process, as does a number
        // of 0.
        if (auto window = windowServer_.window(event.windowNumber)) target = window->ownerPid;
    }
    if (!target) target = activeProcessIdentifier();
    auto& trace = Trace::shared();
    if (!target) {
        trace.emit("input", event.description() + " reached no application");
        return false;
    }
    trace.emit("input", event.description() + " to " + applicationName(*target));
    // Our own events go to the installed handler. Without one the event is still traced, but false
    // is returned.
    if (*target == ownPid_) {
        std::shared_ptr<const InputHandler> handler;
        {
            std::lock_guard lock(mutex_);
            handler = ownInputHandler_;
        }
        if (!handler) return false;
        (*handler)(event);
        return true;
    }
    auto app = application(*target);
    if (!app) return false;
    app->handleInput(event);
    return true;
}

bool Desktop::pressKey(std::string_view keyName) {
    auto down = InputEvent::key(keyName, InputEvent::Type::keyDown);
    if (!down) {
        Trace::shared().emit("input", "unknown key \"" + std::string(keyName) + "\"");
        return false;
    }
    const bool received = deliver(*down);
    auto up = *down;
    up.type = InputEvent::Type::keyUp;
    // Key ups are not traced: one line per press.
    auto target = activeProcessIdentifier();
    if (received && target) {
        if (*target == ownPid_) {
            std::shared_ptr<const InputHandler> handler;
            {
                std::lock_guard lock(mutex_);
                handler = ownInputHandler_;
            }
            if (handler) (*handler)(up);
        } else if (auto app = application(*target)) {
            app->handleInput(up);
        }
    }
    return received;
}

bool Desktop::click(Point location, InputEvent::Type button) {
    auto window = windowServer_.windowAt(location);
    if (!window) {
        Trace::shared().emit("input", InputEvent::mouseDown(button, location).description() + " hit no window");
        return false;
    }
    // The owner is activated before delivery, and activate's result is ignored. The event carries
    // the window number, so deliver targets that window's owner.
    activate(window->ownerPid);
    return deliver(InputEvent::mouseDown(button, location, window->number));
}

Desktop::ObserverToken Desktop::addObserver(Observer observer) {
    std::lock_guard lock(mutex_);
    const ObserverToken token = nextToken_++;
    // An empty observer still uses up a token but is not stored, so removing that token does
    // nothing.
    if (observer) observers_[token] = std::make_shared<const Observer>(std::move(observer));
    return token;
}

void Desktop::removeObserver(ObserverToken token) {
    std::lock_guard lock(mutex_);
    observers_.erase(token);
}

void Desktop::notify(const DesktopEvent& event) {
    std::vector<std::shared_ptr<const Observer>> observers;
    {
        std::lock_guard lock(mutex_);
        // Observers are copied under the lock and called after it is released. An observer can
        // therefore add or remove observers without deadlock. One removed during this loop still
        // receives this event.
        for (const auto& [token, observer] : observers_) observers.push_back(observer);
    }
    for (const auto& observer : observers) (*observer)(event);
}

void Desktop::setQuitHandler(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    quitHandler_ = handler ? std::make_shared<const std::function<void()>>(std::move(handler)) : nullptr;
}

bool Desktop::requestQuit() {
    std::shared_ptr<const std::function<void()>> handler;
    {
        std::lock_guard lock(mutex_);
        handler = quitHandler_;
    }
    // Without a quit handler nothing happens and false is returned.
    if (!handler) return false;
    (*handler)();
    return true;
}

void Desktop::setOwnWindowCloseHandler(std::function<void(std::uint32_t)> handler) {
    std::lock_guard lock(mutex_);
    windowCloseHandler_ = handler ? std::make_shared<const std::function<void(std::uint32_t)>>(std::move(handler)) : nullptr;
}

bool Desktop::closeOwnWindow(const std::optional<std::string>& title) {
    std::shared_ptr<const std::function<void(std::uint32_t)>> handler;
    {
        std::lock_guard lock(mutex_);
        handler = windowCloseHandler_;
    }
    for (const auto& window : windowServer_.windowsOf(ownPid_)) {
        // Windows are taken in windowsOf's order, skipping those off screen and, when a title is
        // given, those with any other name. Only the first match is handled.
        if (!window.onScreen || (title && window.name != title)) continue;
        Trace::shared().emit("window", "close button of #" + std::to_string(window.number));
        // When a window matches but no handler is set, the close button is still traced and false
        // is returned.
        if (!handler) return false;
        (*handler)(window.number);
        return true;
    }
    Trace::shared().emit("window", title ? "no window \"" + *title + "\" to close" : std::string("no window to close"));
    return false;
}

}  // namespace platform

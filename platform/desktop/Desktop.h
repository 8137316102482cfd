#pragma once
// The headless desktop: everything outside our process that a Mac would provide. Screens and
// windows (the window server), the other applications (simulated Keynote and PowerPoint, or
// plain ones without scripting) and our own process, the active application, user input, the
// browser, notification banners, alerts and the status bar. One desktop is current per process:
// the application builds it from the scenario file named by VELMORA_DESKTOP (without it: one
// 1920x1080 screen and no other application); tests build and install their own.
// Any thread. Handlers and observers are called outside every lock, on the thread that caused
// the call.
#include "platform/desktop/DesktopSites.h"
#include "platform/desktop/DesktopAlerts.h"
#include "platform/desktop/DesktopBanners.h"
#include "platform/desktop/DesktopBrowser.h"
#include "platform/desktop/DesktopForms.h"
#include "platform/desktop/DesktopStatusBar.h"
#include "platform/desktop/InputEvent.h"
#include "platform/desktop/SimulatedApplication.h"
#include "platform/desktop/WindowServer.h"

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct DesktopEvent {
    enum class Kind { launched, terminated, activated };
    Kind kind = Kind::launched;
    pid_t pid = 0;                        // the application concerned (activated: the new one, 0 for none)
    std::optional<pid_t> previousActive;  // activated: the one that was active before
};

class Desktop : public std::enable_shared_from_this<Desktop> {
public:
    using InputHandler = std::function<void(const InputEvent& event)>;
    using Observer = std::function<void(const DesktopEvent& event)>;
    using ObserverToken = std::uint64_t;

    // The first simulated process identifier; above the kernel's largest real one (2^22).
    static constexpr pid_t firstSimulatedPid = 5000001;

    // A desktop without screens or applications.
    static std::shared_ptr<Desktop> make();
    // One 1920x1080 screen (display 1) and no other application.
    static std::shared_ptr<Desktop> makeDefault();

    // Makes the process's desktop unless one is installed: from the scenario file named by
    // VELMORA_DESKTOP (its timeline starts then, on the main queue), else the default desktop.
    // A scenario that cannot be read or does not parse installs nothing and gives the message,
    // naming the file and the place in it; the process must then not start.
    static std::optional<std::string> startFromEnvironment();
    // The process's desktop, made by startFromEnvironment() on first use. A refused scenario
    // then ends the process with the message on standard error and a failure status.
    static std::shared_ptr<Desktop> current();
    // Replaces the process's desktop (tests). Null makes the next current() build one again.
    static void install(std::shared_ptr<Desktop> desktop);

    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;
    ~Desktop();

    // Parts.
    WindowServer& windowServer() { return windowServer_; }
    DesktopBrowser& browser() { return browser_; }
    DesktopBanners& banners() { return banners_; }
    DesktopAlerts& alerts() { return alerts_; }
    DesktopStatusBar& statusBar() { return statusBar_; }
    DesktopSites& sites() { return sites_; }
    DesktopForms& forms() { return forms_; }
    std::vector<DesktopScreen> screens() const { return windowServer_.screens(); }

    // Our own process (the real one). Its name starts as the main bundle's CFBundleName (else the
    // executable's file name).
    pid_t ownProcessIdentifier() const { return ownPid_; }
    void setOwnApplicationName(std::string name);
    std::string ownApplicationName() const;

    // Other applications. Adding launches it (assigns a process identifier when it has none,
    // traced); returns its process identifier.
    pid_t addApplication(const std::shared_ptr<SimulatedApplication>& application);
    // A running (not terminated) application, or null.
    std::shared_ptr<SimulatedApplication> application(pid_t pid) const;
    // Running applications in launch order, all or those with the bundle identifier.
    std::vector<std::shared_ptr<SimulatedApplication>> runningApplications() const;
    std::vector<std::shared_ptr<SimulatedApplication>> runningApplications(const std::string& bundleIdentifier) const;
    // The first running application of that type, or null.
    template <class T>
    std::shared_ptr<T> firstApplication() const {
        for (auto& app : runningApplications())
            if (auto typed = std::dynamic_pointer_cast<T>(app)) return typed;
        return nullptr;
    }
    // Quits a running application (its windows close). False for an unknown pid.
    bool terminate(pid_t pid);

    // The active (frontmost) application: our process, a running simulated one, or none.
    std::optional<pid_t> activeProcessIdentifier() const;
    bool isActive(pid_t pid) const;
    // Makes our process or a running application active. Traced when it changes. False for any
    // other pid.
    bool activate(pid_t pid);
    // Leaves no application active when pid is the active one (our process hiding itself).
    void deactivate(pid_t pid);

    // Input. Our process's events go to the handler appkit installs; a simulated application
    // handles its own. Each delivery is traced ("input: ...").
    void setOwnInputHandler(InputHandler handler);
    // Delivers to the active application (keys), or to the owner of event.windowNumber when set.
    // False when nobody received it.
    bool deliver(const InputEvent& event);
    // Key down then key up of a named key (InputEvent::key) to the active application.
    bool pressKey(std::string_view keyName);
    // A mouse down at a point of the global display space: the owner of the front-most window
    // there becomes active and receives it with that window's number. False when no window is
    // there.
    bool click(Point location, InputEvent::Type button = InputEvent::Type::leftMouseDown);

    // The close button of one of our windows: the front-most on-screen window of our process (with
    // that title when one is given) is closed through the handler appkit installs. Traced
    // ("window: close button of #N"); false when there is no such window or no handler.
    void setOwnWindowCloseHandler(std::function<void(std::uint32_t windowNumber)> handler);
    bool closeOwnWindow(const std::optional<std::string>& title = std::nullopt);

    // Observers of launches, terminations and activation changes.
    ObserverToken addObserver(Observer observer);
    void removeObserver(ObserverToken token);

    // The end of a demo run: the scenario's "quitDemo" calls this hook (appkit installs one that
    // terminates the application). False without a hook.
    void setQuitHandler(std::function<void()> handler);
    bool requestQuit();

private:
    Desktop();
    friend class SimulatedApplication;
    void applicationTerminated(pid_t pid);
    void notify(const DesktopEvent& event);
    std::string applicationName(pid_t pid) const;

    const pid_t ownPid_;
    WindowServer windowServer_;
    DesktopBrowser browser_;
    DesktopBanners banners_;
    DesktopAlerts alerts_;
    DesktopStatusBar statusBar_;
    DesktopSites sites_;
    DesktopForms forms_;

    mutable std::mutex mutex_;
    std::string ownName_;
    std::vector<std::shared_ptr<SimulatedApplication>> applications_;  // running, launch order
    std::optional<pid_t> active_;
    pid_t nextPid_ = firstSimulatedPid;
    std::shared_ptr<const InputHandler> ownInputHandler_;
    std::shared_ptr<const std::function<void()>> quitHandler_;
    std::shared_ptr<const std::function<void(std::uint32_t)>> windowCloseHandler_;
    std::map<ObserverToken, std::shared_ptr<const Observer>> observers_;
    ObserverToken nextToken_ = 1;
};

} // namespace platform

#pragma once
// The application object. run() posts "NSApplicationDidFinishLaunchingNotification" and runs the
// main queue until the application terminates; terminate() asks the delegate, posts
// "NSApplicationWillTerminateNotification", flushes settings and output, stops every dispatch
// queue (waiting briefly for blocks already running, so none reads a value exit destroys) and
// exits with status 0 (or calls the exit hook tests install). SIGTERM and SIGINT become
// terminate() on the main queue; later ones leave the quit under way a grace to finish, after
// which the stuck-quit hook runs and the process ends by the signal.
// Input the desktop delivers to this process arrives through sendEvent() on the main queue: local
// event monitors first (one may swallow the event), then the event's window.
// Main thread only, unless said otherwise.
#include "platform/foundation/Object.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class ApplicationDelegate;
class Event;
class Window;

enum class ApplicationActivationPolicy : int { regular = 0, accessory = 1, prohibited = 2 };

class Application : public Object, public std::enable_shared_from_this<Application> {
public:
    static constexpr const char* didFinishLaunchingNotification = "NSApplicationDidFinishLaunchingNotification";
    static constexpr const char* willTerminateNotification = "NSApplicationWillTerminateNotification";

    // The process's application object; made at first use, never destroyed. Any thread.
    static std::shared_ptr<Application> shared();

    // Connects to the desktop (input, signals), posts did-finish-launching on the main queue and
    // runs the main queue until terminated. Under the manual dispatch backend it only queues the
    // launch and runs the queue until idle, then returns; tests pump further themselves.
    int run();

    // Routes the desktop's input and quit request for this process and SIGTERM/SIGINT to this
    // object, and names this process on the desktop after the main bundle (CFBundleName). run()
    // does this; tests that do not run() call it themselves. Calling it again re-attaches to the
    // current desktop.
    void connect();

    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }

    // Asks the delegate; unless it cancels or defers, posts will-terminate, flushes settings and
    // output, and exits with status 0. A second call while terminating does nothing.
    void terminate(const std::shared_ptr<Object>& sender);
    // The answer to a terminateLater reply: true goes on terminating, false cancels.
    void replyToApplicationShouldTerminate(bool shouldTerminate);
    // True once termination went past the delegate (also while the exit hook runs).
    bool isTerminating() const { return terminating_; }

    // Runs on the signal thread just before a quit that later termination signals found still
    // under way past the grace ends the process: whatever a quit must not leave undone (ending
    // processes that would take the end for a crash). It must not wait for the main thread,
    // which may be the one that is stuck. Any thread; replaces an earlier hook, null removes it.
    static void setStuckQuitHook(std::function<void()> hook);

    // Replaces the process exit at the end of terminate(); the hook gets the exit status.
    // Under the threaded backend the main loop is stopped after the hook, so run() returns.
    void setExitHook(std::function<void(int status)> hook) { exitHook_ = std::move(hook); }

    // Recorded and traced (no Dock here). Always succeeds. Starts as accessory when the main
    // bundle's Info.plist sets LSUIElement (an agent application), else regular.
    bool setActivationPolicy(ApplicationActivationPolicy policy);
    ApplicationActivationPolicy activationPolicy() const { return policy_; }

    // Makes this process the desktop's active application.
    void activate(bool ignoringOtherApps);
    // Whether this process is the desktop's active application. Any thread.
    bool isActive() const;

    // The windows shown at least once that still exist, in the order they were first shown.
    std::vector<std::shared_ptr<Window>> windows() const;
    std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }

    // Hands an event to the local monitors, then (unless swallowed) to its window.
    void sendEvent(const std::shared_ptr<Event>& event);

private:
    friend class Window;

    Application();

    void windowDidShow(const std::shared_ptr<Window>& window, bool makeKey);
    void windowDidHide(const std::shared_ptr<Window>& window);
    void finishTermination();
    [[noreturn]] static void exitProcess(int status);

    // How long exit waits for blocks running on other queues.
    static constexpr double workerGraceSeconds = 2.0;

    std::weak_ptr<ApplicationDelegate> delegate_;
    std::function<void(int)> exitHook_;
    ApplicationActivationPolicy policy_ = ApplicationActivationPolicy::regular;
    bool connected_ = false;
    bool terminating_ = false;
    bool awaitingReply_ = false;
    std::vector<std::weak_ptr<Window>> windows_;
    std::vector<std::shared_ptr<Window>> visibleWindows_;  // the application keeps shown windows alive
    std::weak_ptr<Window> keyWindow_;
};

} // namespace platform

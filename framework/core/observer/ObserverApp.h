#pragma once
// Observer mode: this process is a watchdog for another instance of the bundle (the main
// instance). It has no configuration, status item, monitor or poll display; it reports through
// its own error handler, opens the feedback form in crash mode when the watched instance dies,
// and on request relaunches the main application or quits every instance.
//
// Watching or idle: construction and a relaunch watch an instance; its end and quit(_:) make the
// object idle. A main instance that quits on request ends its observer first, so only a death it
// did not ask for (a crash, SIGKILL) is ever seen here. An idle observer lives only as long as one
// of its windows is open: with nothing to watch and nothing on screen it ends itself. Main thread.
#include "framework/core/observer/ObserverAppProtocol.h"
#include "framework/core/observer/ObserverAppServices.h"

#include "platform/appkit/ApplicationDelegate.h"
#include "platform/foundation/KeyValueObserver.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"

#include <memory>

namespace platform {
class RunningApplication;
class WindowController;
}

namespace velmora {

class ObserverApp final : public platform::Object,
                          public platform::ApplicationDelegate,
                          public platform::KeyValueObserver,
                          public ObserverAppProtocol,
                          public std::enable_shared_from_this<ObserverApp> {
public:
    // Enters observer mode for `forRunningApplication` (the notification is not used): no Dock
    // icon, and `shared()` becomes a new object watching that instance.
    static void launch(const platform::Notification& withNotification,
                       const std::shared_ptr<platform::RunningApplication>& forRunningApplication);

    // The process's observer-mode object; null until launch() sets it, never cleared. Any thread.
    static std::shared_ptr<ObserverAppProtocol> shared();

    // Builds the object over the real collaborators, makes it the application's delegate and
    // watches `application` (none: idle).
    static std::shared_ptr<ObserverApp> make(std::shared_ptr<platform::RunningApplication> application);
    static std::shared_ptr<ObserverApp> make(std::shared_ptr<platform::RunningApplication> application,
                                             ObserverAppServices services);

    // BaseAppProtocol
    std::shared_ptr<FeedbackTicketHandlerProtocol> feedbackHandler() const override { return services_.feedbackHandler; }
    std::shared_ptr<LoggerProtocol> logger() const override { return services_.logger; }
    std::shared_ptr<ErrorHandlerProtocol> errorHandler() const override { return services_.errorHandler; }
    // One entry per "sources" entry whose version is text, in the setting's order.
    std::vector<std::shared_ptr<const SlideSourceDetailsProtocol>> slideSourceDetails() const override;
    // Stops watching, force-terminates every other instance of our bundle and user, then ends
    // this process.
    void quit(std::shared_ptr<platform::Object> sender) override;

    // ObserverAppProtocol: launches the bundle again, not hidden, with "--observerPid=" and our
    // process identifier, and watches the new instance. Does nothing while the watched instance
    // still runs (a second main instance would be one too many); a failed launch leaves this
    // object idle and the process running.
    void relaunchApplication(std::shared_ptr<platform::Object> sender) override;

    // A main instance has taken this process as its observer (it adopted it when it started next to
    // it): watches that instance from now on, unless it is the one watched already.
    void takeUpWatching(std::shared_ptr<platform::RunningApplication> mainInstance);

    // ApplicationDelegate: now, unless a cancelled report is still to come. A termination signal
    // to this process ends it alone; from then on the watched instance's end opens no form.
    platform::ApplicationTerminateReply applicationShouldTerminate(
        const std::shared_ptr<platform::Application>& sender) override;

    // KeyValueObserver: the watched instance's "isTerminated" changed.
    void observeValue(const std::string& keyPath, const std::shared_ptr<platform::Object>& object) override;

    ~ObserverApp() override;

    std::shared_ptr<platform::RunningApplication> runningApplication() const { return runningApplication_; }
    // A main instance is watched and has not ended.
    bool isWatchingRunningInstance() const;
    std::shared_ptr<platform::WindowController> feedbackWindow() const { return feedbackWindow_; }

private:
    explicit ObserverApp(ObserverAppServices services) : services_(std::move(services)) {}

    void watch(std::shared_ptr<platform::RunningApplication> application);
    // Has takeUpWatching() called whenever a main instance names this process as its observer.
    static void followAdoptions();
    void stopWatching();
    void watchedInstanceEnded();
    // Ends this process when nothing is watched and no window of ours is open.
    void endWhenAlone();

    const ObserverAppServices services_;
    std::shared_ptr<platform::RunningApplication> runningApplication_;
    std::shared_ptr<platform::WindowController> feedbackWindow_;
    std::shared_ptr<platform::NotificationObserverToken> windowCloseToken_;
};

} // namespace velmora

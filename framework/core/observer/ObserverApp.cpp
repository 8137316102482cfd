#include "framework/core/observer/ObserverApp.h"

#include "framework/core/configuration/CommandLineOption.h"
#include "framework/core/errors/ErrorHandlerProtocol.h"
#include "framework/core/logging/LoggerProtocol.h"
#include "framework/core/observer/ObserverApplicationManager.h"
#include "framework/core/observer/ObserverRecovery.h"
#include "framework/interface/feedback/PendingFeedbackReports.h"
#include "framework/presentation/model/SlideSourceDetails.h"

#include "platform/appkit/Application.h"
#include "platform/appkit/InstanceRoles.h"
#include "platform/appkit/RunningApplication.h"
#include "platform/appkit/Window.h"
#include "platform/appkit/WindowController.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/ProcessInfo.h"
#include "platform/foundation/UserDefaults.h"

#include <algorithm>
#include <atomic>

namespace velmora {

namespace {

// Written by the main instance when it sees a presentation application.
constexpr const char* sourcesKey = "sources";

// The published object: a leaked holder, written once and never cleared, so readers on any
// thread (also while the process exits) find a live object or none.
std::atomic<std::shared_ptr<ObserverApp>*> sharedSlot{nullptr};

void publishShared(std::shared_ptr<ObserverApp> app) {
    auto* holder = new std::shared_ptr<ObserverApp>(std::move(app));
    std::shared_ptr<ObserverApp>* expected = nullptr;
    if (!sharedSlot.compare_exchange_strong(expected, holder, std::memory_order_acq_rel)) delete holder;
}

// Uncaught exceptions of this process go to its own error handler, then to the handler installed
// before (the crash reporter's).
struct ReportUncaughtExceptionInObserver {
    platform::UncaughtExceptionHandler previous;

    void operator()(const platform::Exception& exception) const {
        if (auto shared = ObserverApp::shared())
            if (auto handler = shared->errorHandler()) handler->track(exception);
        if (previous) previous(exception);
    }
};

std::string pidText(const platform::RunningApplication& application) {
    return "(pid " + std::to_string(application.processIdentifier()) + ")";
}

} // namespace

void ObserverApp::launch(const platform::Notification&,
                         const std::shared_ptr<platform::RunningApplication>& forRunningApplication) {
    platform::Application::shared()->setActivationPolicy(platform::ApplicationActivationPolicy::accessory);
    if (sharedSlot.load(std::memory_order_acquire)) return;
    publishShared(make(forRunningApplication));
    followAdoptions();
    // The crash-mode form relaunches and quits through the object just published.
    ObserverRecovery::install();
    auto installed = platform::uncaughtExceptionHandler();
    if (!installed.target<ReportUncaughtExceptionInObserver>())
        platform::setUncaughtExceptionHandler(ReportUncaughtExceptionInObserver{std::move(installed)});
}

std::shared_ptr<ObserverAppProtocol> ObserverApp::shared() {
    auto* holder = sharedSlot.load(std::memory_order_acquire);
    return holder ? *holder : nullptr;
}

std::shared_ptr<ObserverApp> ObserverApp::make(std::shared_ptr<platform::RunningApplication> application) {
    return make(std::move(application), ObserverAppServices::standard());
}

std::shared_ptr<ObserverApp> ObserverApp::make(std::shared_ptr<platform::RunningApplication> application,
                                               ObserverAppServices services) {
    std::shared_ptr<ObserverApp> app(new ObserverApp(std::move(services)));
    // The application holds its delegate weakly; shared() (or the caller) keeps this one.
    platform::Application::shared()->setDelegate(app);
    // Taken on a later turn, once the closing window is off screen.
    app->windowCloseToken_ = platform::NotificationCenter::defaultCenter().addObserver(
        platform::Window::willCloseNotification, nullptr, platform::DispatchQueue::main(),
        [weak = std::weak_ptr<ObserverApp>(app)](const platform::Notification&) {
            if (auto self = weak.lock()) self->endWhenAlone();
        });
    if (application) app->watch(std::move(application));
    return app;
}

ObserverApp::~ObserverApp() {
    if (windowCloseToken_) platform::NotificationCenter::defaultCenter().removeObserver(windowCloseToken_);
}

std::vector<std::shared_ptr<const SlideSourceDetailsProtocol>> ObserverApp::slideSourceDetails() const {
    std::vector<std::shared_ptr<const SlideSourceDetailsProtocol>> details;
    auto sources = platform::UserDefaults::standard()->dictionaryForKey(sourcesKey);
    if (!sources) return details;
    for (const auto& [name, version] : *sources)
        if (auto text = version.stringValue()) details.push_back(std::make_shared<SlideSourceDetails>(name, *text));
    return details;
}

void ObserverApp::watch(std::shared_ptr<platform::RunningApplication> application) {
    stopWatching();
    runningApplication_ = std::move(application);
    if (services_.logger)
        services_.logger->log(LogLevel::debug, *this, "watching the main instance " + pidText(*runningApplication_));
    runningApplication_->addObserver(shared_from_this(), platform::RunningApplication::isTerminatedKey);
    // An instance that ended before we registered sends no change any more: its end is taken on
    // a later turn, as a change would be.
    if (runningApplication_->isTerminated()) {
        platform::DispatchQueue::main()->async(
            [weak = weak_from_this(), watched = std::weak_ptr(runningApplication_)] {
                auto self = weak.lock();
                auto ended = watched.lock();
                if (self && ended) self->observeValue(platform::RunningApplication::isTerminatedKey, ended);
            });
    }
}

void ObserverApp::followAdoptions() {
    platform::InstanceRoles::watchForAdoption([](const std::shared_ptr<platform::RunningApplication>& mainInstance) {
        if (auto* holder = sharedSlot.load(std::memory_order_acquire)) (*holder)->takeUpWatching(mainInstance);
    });
}

void ObserverApp::takeUpWatching(std::shared_ptr<platform::RunningApplication> mainInstance) {
    if (!mainInstance || mainInstance->isTerminated()) return;
    if (runningApplication_ && runningApplication_->processIdentifier() == mainInstance->processIdentifier()) return;
    if (services_.logger)
        services_.logger->log(LogLevel::info, *this, "taken up by the main instance " + pidText(*mainInstance));
    watch(std::move(mainInstance));
}

void ObserverApp::stopWatching() {
    if (!runningApplication_) return;
    runningApplication_->removeObserver(shared_from_this(), platform::RunningApplication::isTerminatedKey);
    runningApplication_.reset();
}

void ObserverApp::observeValue(const std::string&, const std::shared_ptr<platform::Object>& object) {
    // Only the end of the instance watched now counts: a change queued before we stopped watching
    // (or from an instance watched earlier) must not open a second form.
    if (!runningApplication_ || !runningApplication_->isTerminated()) return;
    if (object && object.get() != static_cast<platform::Object*>(runningApplication_.get())) return;
    watchedInstanceEnded();
}

void ObserverApp::watchedInstanceEnded() {
    if (services_.logger)
        services_.logger->log(LogLevel::info, *this, "the main instance " + pidText(*runningApplication_) + " ended");
    stopWatching();
    feedbackWindow_ = services_.openCrashForm ? services_.openCrashForm() : nullptr;
    // A form that could not open leaves nothing to wait for.
    endWhenAlone();
}

bool ObserverApp::isWatchingRunningInstance() const {
    return runningApplication_ && !runningApplication_->isTerminated();
}

void ObserverApp::endWhenAlone() {
    if (isWatchingRunningInstance()) return;
    for (const auto& window : platform::Application::shared()->windows())
        if (window && window->isVisible()) return;
    if (services_.logger)
        services_.logger->log(LogLevel::info, *this, "no main instance to watch and no window open: ending");
    platform::Application::shared()->terminate(nullptr);
}

void ObserverApp::relaunchApplication(std::shared_ptr<platform::Object>) {
    if (isWatchingRunningInstance()) {
        if (services_.logger)
            services_.logger->log(LogLevel::info, *this,
                                  "not relaunching: the main instance " + pidText(*runningApplication_) + " runs");
        return;
    }
    const std::vector<std::string> arguments{std::string(CommandLineOption::observerPidPrefix) +
                                             std::to_string(platform::ProcessInfo::processInfo().processIdentifier())};
    std::optional<platform::Error> error;
    auto launched = services_.launchMainApplication ? services_.launchMainApplication(arguments, &error) : nullptr;
    if (!launched) {
        // Idle and still running: the form can be used again.
        if (services_.logger)
            services_.logger->log(LogLevel::error, *this,
                                  "relaunch failed" + (error ? ": " + error->localizedDescription() : std::string()));
        if (error && services_.errorHandler) services_.errorHandler->track(*error);
        return;
    }
    watch(std::move(launched));
}

void ObserverApp::quit(std::shared_ptr<platform::Object> sender) {
    // First, so the ends caused here open no form.
    const auto watched = runningApplication_;
    stopWatching();
    const auto own = platform::ProcessInfo::processInfo().processIdentifier();
    auto others = services_.otherInstances ? services_.otherInstances()
                                           : std::vector<std::shared_ptr<platform::RunningApplication>>{};
    // A main instance we have just relaunched may not be listed yet: it still goes.
    if (watched && std::find(others.begin(), others.end(), watched) == others.end() &&
        ObserverApplicationManager::isOwnBundleProcess(*watched))
        others.push_back(watched);
    for (const auto& other : others)
        if (other && other->processIdentifier() != own) other->forceTerminate();
    platform::Application::shared()->terminate(sender);
}

platform::ApplicationTerminateReply ObserverApp::applicationShouldTerminate(const std::shared_ptr<platform::Application>&) {
    // Asked to end (the main instance's quit, a session ending): an end of the main instance
    // from now on is no crash to offer the form for, also while a report is still awaited.
    stopWatching();
    // A send cancelled on the crash form reports its failure when its request completes; the
    // process ends after that report, not before.
    if (PendingFeedbackReports::count() == 0) return platform::ApplicationTerminateReply::terminateNow;
    if (services_.logger) services_.logger->log(LogLevel::info, *this, "ending once the cancelled report is made");
    PendingFeedbackReports::whenNoneLeft([] { platform::Application::shared()->replyToApplicationShouldTerminate(true); });
    return platform::ApplicationTerminateReply::terminateLater;
}

} // namespace velmora

#include "framework/core/app/VelmoraApp.h"

#include "framework/core/errors/ErrorHandlerProtocol.h"
#include "framework/core/logging/LoggerProtocol.h"
#include "framework/core/app/ApplicationObservers.h"
#include "framework/core/app/ConnectionManagerProtocol.h"
#include "framework/core/observer/Observer.h"
#include "framework/core/observer/ObserverApplicationManager.h"
#include "framework/core/app/TZWindowController.h"
#include "framework/core/notifications/UserNotificationCenter.h"
#include "framework/core/notifications/UserNotificationManager.h"
#include "framework/core/notifications/VelmoraNotificationNames.h"

#include "framework/display/manager/PollWindowManager.h"
#include "framework/interface/updates/UpdateErrors.h"
#include "framework/presentation/model/PresentationDetails.h"
#include "framework/presentation/model/SlideDetails.h"
#include "framework/presentation/model/SlideSourceDetails.h"
#include "framework/presentation/model/VelmoraKeys.h"
#include "framework/presentation/monitor/PresentationChangeEventHandlerFactoryProtocol.h"
#include "framework/presentation/monitor/PresentationChangeEventHandlerProtocol.h"
#include "framework/presentation/parsing/SpecsParserFactoryProtocol.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/InstanceRoles.h"
#include "platform/appkit/RunningApplication.h"
#include "platform/appkit/Window.h"
#include "platform/appkit/WindowController.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchTime.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/UserDefaults.h"

#include <atomic>

namespace velmora {

namespace {

constexpr const char* sourcesKey = "sources";

// How long quitting waits for the observer process to end: long enough for a slow start under
// sanitizers, short enough that quitting never hangs.
constexpr double observerQuitTimeout = 10.0;

// The published application object. A leaked holder, written once and never cleared, so readers
// on any thread (also while the process exits) always find a live object or none.
std::atomic<std::shared_ptr<VelmoraAppProtocol>*> sharedSlot{nullptr};

// The process's uncaught-exception handler: reports through the error handler of the published
// object, then lets the handler installed before it (the crash reporter's) see the exception too.
// A named type, so a later installation replaces ours instead of calling it twice.
struct ReportUncaughtException {
    platform::UncaughtExceptionHandler previous;

    static platform::UncaughtExceptionHandler replacing(platform::UncaughtExceptionHandler installed) {
        if (const auto* ours = installed.target<ReportUncaughtException>()) installed = ours->previous;
        return ReportUncaughtException{std::move(installed)};
    }

    void operator()(const platform::Exception& exception) const {
        // Nothing to report to before the launch has published the object.
        if (auto shared = VelmoraApp::shared())
            if (auto handler = shared->errorHandler()) handler->track(exception);
        if (previous) previous(exception);
    }
};

} // namespace

std::shared_ptr<VelmoraAppProtocol> VelmoraApp::shared() {
    auto* holder = sharedSlot.load(std::memory_order_acquire);
    return holder ? *holder : nullptr;
}

void VelmoraApp::publishShared(std::shared_ptr<VelmoraApp> app) {
    auto* holder = new std::shared_ptr<VelmoraAppProtocol>(std::move(app));
    std::shared_ptr<VelmoraAppProtocol>* expected = nullptr;
    if (!sharedSlot.compare_exchange_strong(expected, holder, std::memory_order_acq_rel)) {
        // Published already: the first object stays for the life of the process.
        delete holder;
    }
}

VelmoraApp::VelmoraApp(const ApplicationConfigurationProtocol& configuration)
    : terminatingObserver_(std::make_shared<Observer>([] { terminationCheck(); })) {
    if (auto factory = configuration.specsParserFactory())
        presentationSlideSpecificationsParser_ =
            factory->presentationSlideSpecificationsParser(configuration.pollSpecificationsExtensionParsers());

    // A failed launch leaves none: quitting then terminates at once. A process that asked to quit
    // at its start needs no watchdog: launching one would only make one more process to end.
    const bool quitting = platform::InstanceRoles::role() == platform::InstanceRole::quitting;
    const bool wantsObserver =
        !configuration.noObserverMode() && configuration.observerApplicationManager() && !quitting;
    if (wantsObserver) observerApplication_ = configuration.observerApplicationManager()->requestObserverApplication();
    // Launches from now on count this main instance with the observer it has (or none).
    platform::InstanceRoles::recordObserver(observerApplication_);

    noErrorCheckUpdate_ = configuration.noErrorCheckUpdate();
    errorHandler_ = configuration.errorHandler();
    updater_ = configuration.updateManager();

    if (auto factory = configuration.userNotificationManagerFactory())
        userNotificationManager_ = factory->userNotificationManager(std::make_shared<PlatformUserNotificationCenter>(),
                                                                    platform::NotificationCenter::defaultCenter());

    statusController_ = configuration.statusController();
    pollWindowManager_ = PollWindowManager::make(presentationSlideSpecificationsParser_, configuration.windowSetFactory());

    if (auto factory = configuration.presentationChangeEventHandlerFactory())
        presentationChangeEventHandler_ = factory->presentationChangeEventHandler(configuration.sources());

    logger_ = configuration.logger();
    feedbackHandler_ = configuration.feedbackHandler();
    connectionManager_ = configuration.connectionManager();
}

std::shared_ptr<VelmoraApp> VelmoraApp::make(const ApplicationConfigurationProtocol& configuration) {
    std::shared_ptr<VelmoraApp> app(new VelmoraApp(configuration));
    if (app->presentationChangeEventHandler_) app->presentationChangeEventHandler_->setDelegate(app);
    if (app->updater_) app->updater_->setDelegate(app);
    addObservers(app);
    // A quit that later signals find stuck still ends as a quit: the observer goes first, so it
    // never takes our end for a crash.
    platform::Application::setStuckQuitHook([weak = std::weak_ptr<VelmoraApp>(app)] {
        if (auto self = weak.lock()) self->endObserverAtOnce();
    });
    platform::setUncaughtExceptionHandler(ReportUncaughtException::replacing(platform::uncaughtExceptionHandler()));
    return app;
}

void VelmoraApp::addObservers(const std::shared_ptr<VelmoraApp>& app) {
    auto& center = platform::NotificationCenter::defaultCenter();
    std::vector<ApplicationObservers::Token> tokens;
    // No queue: each block runs on the posting thread ("SlideSourceDetected" on the monitor's).
    tokens.push_back(center.addObserver(VelmoraNotificationNames::SlideSourceDetected(), nullptr, nullptr,
                                        [app](const platform::Notification& note) { app->slideSourceDetected(note); }));
    tokens.push_back(center.addObserver(TZWindowController::willShowNotification, nullptr, nullptr,
                                        [app](const platform::Notification&) { scheduleDockIconUpdate(); }));
    tokens.push_back(center.addObserver(platform::Window::willCloseNotification, nullptr, nullptr,
                                        [app](const platform::Notification&) { scheduleDockIconUpdate(); }));
    ApplicationObservers::shared().append(tokens);
}

void VelmoraApp::slideSourceDetected(const platform::Notification& notification) {
    const auto& userInfo = notification.userInfo;
    auto slide = userInfo.get(VelmoraKeys::slideDetails).objectAs<SlideDetailsProtocol>();
    auto sourceDetails = userInfo.get(VelmoraKeys::slideSourceDetails).objectAs<SlideSourceDetailsProtocol>();
    auto presentation = userInfo.get(VelmoraKeys::presentationDetails).objectAs<PresentationDetailsProtocol>();
    if (!slide || !sourceDetails || !presentation) return;

    if (errorHandler_) {
        errorHandler_->breadcrumb(VelmoraKeys::applicationName, sourceDetails->description());
        errorHandler_->breadcrumb(VelmoraKeys::slideNumber, static_cast<long long>(slide->number()));
        // Shared, not copied: unchanged notes then compare equal at once, whatever their size.
        errorHandler_->breadcrumb(VelmoraKeys::slideNotes, platform::Value(slide->sharedNotes()));
        auto url = presentation->url();
        errorHandler_->breadcrumb(VelmoraKeys::presentationURL, url ? platform::Value(*url) : platform::Value());
    }

    // The only writer of "sources"; the lock keeps two posting threads from losing an entry.
    std::lock_guard lock(sourcesMutex_);
    auto defaults = platform::UserDefaults::standard();
    platform::Dictionary sources = defaults->dictionaryForKey(sourcesKey).value_or(platform::Dictionary{});
    sources.set(sourceDetails->name(), sourceDetails->version());
    defaults->set(sourcesKey, sources);
}

std::vector<std::shared_ptr<const SlideSourceDetailsProtocol>> VelmoraApp::slideSourceDetails() const {
    std::vector<std::shared_ptr<const SlideSourceDetailsProtocol>> details;
    auto sources = platform::UserDefaults::standard()->dictionaryForKey(sourcesKey);
    if (!sources) return details;
    for (const auto& [name, version] : *sources) {
        if (auto text = version.stringValue()) details.push_back(std::make_shared<SlideSourceDetails>(name, *text));
    }
    return details;
}

void VelmoraApp::begin() {
    if (presentationChangeEventHandler_) presentationChangeEventHandler_->begin();
}

void VelmoraApp::stop() {
    if (presentationChangeEventHandler_) presentationChangeEventHandler_->stop();
}

ApplicationStatus VelmoraApp::status() const {
    std::lock_guard lock(statusMutex_);
    return status_;
}

void VelmoraApp::quit(std::shared_ptr<platform::Object> sender) {
    const auto observer = observerApplication_;
    const bool waitForObserver = observer && !observer->isTerminated();
    if (waitForObserver) {
        observer->addObserver(terminatingObserver_, platform::RunningApplication::isTerminatedKey);
        observer->terminate();
        // An observer that does not end in time must not keep us from quitting: it is ended
        // by force (only a process of our own bundle and user) and we go on terminating.
        platform::DispatchQueue::main()->asyncAfter(
            platform::DispatchTime::now() + observerQuitTimeout, [observer] {
                if (!observer->isTerminated() && ObserverApplicationManager::isOwnBundleProcess(*observer))
                    observer->forceTerminate();
                terminationCheck();
            });
    }
    {
        std::lock_guard lock(statusMutex_);
        status_ = ApplicationStatus::isTerminating(sender);
    }
    if (presentationChangeEventHandler_) presentationChangeEventHandler_->quit();
    if (!waitForObserver) platform::Application::shared()->terminate(sender);
}

void VelmoraApp::endObserverAtOnce() const {
    // Only the pidfd is used: no main-queue turn, no lock the main thread may hold.
    const auto observer = observerApplication_;
    if (observer && ObserverApplicationManager::isOwnBundleProcess(*observer)) observer->forceTerminate();
}

void VelmoraApp::terminationCheck() {
    auto app = shared();
    if (!app) return;
    auto current = app->status();
    if (current.isTerminating()) platform::Application::shared()->terminate(current.sender());
}

void VelmoraApp::handler(PresentationChangeEventHandlerProtocol&, std::shared_ptr<const SlideDetailsProtocol> slide,
                         std::shared_ptr<const PresentationSource> source) {
    if (pollWindowManager_) pollWindowManager_->update(std::move(slide), std::move(source));
}

void VelmoraApp::updateManager(UpdateManagerProtocol&, const platform::Error& failedWithError) {
    reportUpdateFailure(failedWithError);
}

void VelmoraApp::reportUpdateFailure(const platform::Error& error) {
    if (noErrorCheckUpdate_) return;
    if (isUpdateRunningFromDiskImageError(error)) return;
    // Offline, a feed that cannot be loaded is no fault of the application.
    if (isAppcastError(error) && connectionManager_ && !connectionManager_->isConnectedToNetwork()) return;
    if (errorHandler_) errorHandler_->track(error);
}

void VelmoraApp::updateManager(UpdateManagerProtocol&, const UpdateRepositoryProtocol&) {}

void VelmoraApp::updateManagerDidNotFindUpdate(UpdateManagerProtocol&) {}

void VelmoraApp::scheduleDockIconUpdate() {
    // A later turn, so a window that is closing right now no longer counts as visible.
    platform::DispatchQueue::main()->asyncAfter(platform::DispatchTime::now(), [] { updateDockIcon(); });
}

void VelmoraApp::updateDockIcon() {
    auto application = platform::Application::shared();
    bool promoting = false;
    for (const auto& window : application->windows()) {
        if (!window || !window->isVisible()) continue;
        auto controller = std::dynamic_pointer_cast<TZWindowController>(window->windowController());
        if (controller && controller->shouldPostNotification()) {
            promoting = true;
            break;
        }
    }
    application->setActivationPolicy(promoting ? platform::ApplicationActivationPolicy::regular
                                               : platform::ApplicationActivationPolicy::accessory);
}

} // namespace velmora

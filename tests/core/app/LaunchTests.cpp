/*
 * Tests the application launch driven by the did-finish-launching notification with a fixture
 * configuration. Covered: registered defaults, activation policy, the first log record, the
 * monitor begun with the app as delegate and a registered presentation host, reporting of uncaught
 * exceptions, quitting with or without a live observer process, no-observer mode, and removal of
 * the application's observers at will-terminate. desktopObserver adds a simulated application to
 * the default desktop to stand in for the observer process.
 */
#include "framework/core/app/ApplicationObservers.h"
#include "framework/core/app/VelmoraApp.h"
#include "framework/core/notifications/VelmoraNotificationNames.h"

#include "framework/presentation/host/PresentationHost.h"
#include "framework/presentation/model/PresentationDetails.h"
#include "framework/presentation/model/SlideDetails.h"
#include "framework/presentation/model/SlideSourceDetails.h"
#include "framework/presentation/model/VelmoraKeys.h"
#include "framework/presentation/monitor/PresentationChangeEventHandlerProtocol.h"
#include "platform/appkit/RunningApplication.h"
#include "platform/desktop/SimulatedApplication.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/services/CrashReporter.h"
#include "tests/core/CoreAppFixture.h"

namespace velmora {
namespace {

using ::testing::_;

class Launch : public testing::CoreAppFixture {
protected:
    // Launches, then reads the shared object; the cast gives null if it is not a VelmoraApp, which
    // tests assert against.
    std::shared_ptr<VelmoraApp> launch(std::shared_ptr<const ObserverApplicationManagerProtocol> observerManager = nullptr) {
        VelmoraApp::launch({platform::Application::didFinishLaunchingNotification, nullptr, {}},
                           configuration(std::move(observerManager)));
        return std::dynamic_pointer_cast<VelmoraApp>(VelmoraApp::shared());
    }

    // A running application of the desktop to stand in for the observer process.
    std::shared_ptr<platform::RunningApplication> desktopObserver() {
        auto simulated = std::make_shared<platform::SimulatedApplication>("com.velmora.app", "Velmora");
        // The desktop gives the simulated application a process identifier, which is then looked
        // up as a running application.
        const pid_t pid = platform::Desktop::current()->addApplication(simulated);
        return platform::RunningApplication::withProcessIdentifier(pid);
    }
};

TEST_F(Launch, BringsUpTheMainInstanceInOrder) {
    // Set before launching, since the application URL breadcrumb is left during launch.
    EXPECT_CALL(*errorHandler,
                breadcrumb("application", "url", platform::Value(platform::Bundle::main()->url())));
    auto app = launch();

    ASSERT_NE(app, nullptr);
    auto defaults = platform::UserDefaults::standard();
    EXPECT_EQ(defaults->doubleForKey("timerInterval"), 0.5);
    EXPECT_EQ(defaults->doubleForKey("postActivateDelay"), 1.0);
    EXPECT_EQ(defaults->boolForKey("NSApplicationCrashOnExceptions"), true);
    // The presenter view tolerance is registered as 5/255.
    EXPECT_EQ(defaults->doubleForKey("keyNotePresenterViewTolerance"), 5.0 / 255.0);
    EXPECT_EQ(platform::Application::shared()->activationPolicy(), platform::ApplicationActivationPolicy::accessory);

    auto records = logger->records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.front().level, LogLevel::debug);
    EXPECT_EQ(records.front().sender, "VelmoraApp");
    EXPECT_THAT(records.front().message, ::testing::StartsWith("launched Velmora v."));

    // The monitor was begun exactly once and nothing else.
    EXPECT_EQ(monitor()->calls, std::vector<std::string>{"begin"});
    EXPECT_EQ(monitor()->delegate(), app);
    auto host = PresentationHost::registered();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->presentationChangeEventHandler(), monitor());
}

TEST_F(Launch, WithAConfigurationNeverBuildsTheDefault) {
    launch();
    // Launching with a given configuration leaves the crash reporter not started.
    EXPECT_FALSE(platform::CrashReporter::shared()->isStarted());
}

TEST_F(Launch, ReportsUncaughtExceptionsOnceLaunched) {
    launch();
    EXPECT_CALL(*errorHandler, track(::testing::Matcher<const platform::Exception&>(::testing::Property(
                                   &platform::Exception::reason, "boom"))));
    // Once launched, the handler passes the exception to the error handler's track.
    platform::uncaughtExceptionHandler()(platform::Exception("NSGenericException", "boom"));
}

TEST_F(Launch, QuitWithoutObserverTerminatesAtOnce) {
    auto app = launch();
    auto sender = std::make_shared<platform::Object>();
    // The fixture's exit hook records status 0 here instead of ending the process.
    app->quit(sender);

    EXPECT_EQ(exitStatus, 0);
    EXPECT_TRUE(app->status().isTerminating());
    EXPECT_EQ(app->status().sender(), sender);
    // The monitor hears "quit" after its launch-time "begin".
    EXPECT_EQ(monitor()->calls, (std::vector<std::string>{"begin", "quit"}));
}

TEST_F(Launch, QuitWaitsForALiveObserver) {
    auto observer = desktopObserver();
    ASSERT_NE(observer, nullptr);
    auto app = launch(std::make_shared<testing::FakeObserverApplicationManager>(observer));
    ASSERT_EQ(app->observerApplication(), observer);

    app->quit(nullptr);
    EXPECT_TRUE(app->status().isTerminating());
    EXPECT_EQ(monitor()->calls, (std::vector<std::string>{"begin", "quit"}));
    // No exit yet: termination waits on the observer process.
    EXPECT_FALSE(exitStatus);

    // The observer was asked to quit; its end reaches us on later main-queue turns.
    platform::dispatch::runUntilIdle();
    // Running the queue lets the observer end and its end reach the object, which then exits with
    // 0.
    EXPECT_TRUE(observer->isTerminated());
    EXPECT_EQ(exitStatus, 0);
}

TEST_F(Launch, QuitWithAnObserverAlreadyGoneTerminatesAtOnce) {
    auto observer = desktopObserver();
    auto app = launch(std::make_shared<testing::FakeObserverApplicationManager>(observer));
    // The observer is ended and its end processed before quitting, so quit finds no live observer.
    observer->terminate();
    platform::dispatch::runUntilIdle();
    ASSERT_TRUE(observer->isTerminated());

    app->quit(nullptr);
    EXPECT_EQ(exitStatus, 0);
}

TEST_F(Launch, NoObserverModeAsksForNoObserver) {
    auto manager = std::make_shared<testing::FakeObserverApplicationManager>(desktopObserver());
    // noObserverMode is true even though a manager with an observer is given.
    auto config = std::make_shared<ApplicationConfiguration>(nullptr, nullptr, monitorFactory, nullptr, nullptr,
                                                             nullptr, manager, logger, errorHandler,
                                                             /*noObserverMode*/ true, /*skip*/ true);
    auto app = VelmoraApp::make(*config);
    EXPECT_EQ(app->observerApplication(), nullptr);
    // The manager was never asked to launch an observer.
    EXPECT_EQ(manager->launches, 0);
}

TEST_F(Launch, WillTerminateRemovesEveryApplicationObserver) {
    auto app = launch();
    // Launch registers three application observers.
    ASSERT_EQ(ApplicationObservers::shared().tokens().size(), 3u);

    VelmoraApp::applicationWillTerminate({platform::Application::willTerminateNotification, nullptr, {}});
    EXPECT_TRUE(ApplicationObservers::shared().tokens().empty());

    // "SlideSourceDetected" no longer reaches the object.
    auto presentation = std::make_shared<PresentationDetails>(std::nullopt);
    platform::NotificationCenter::defaultCenter().post(
        VelmoraNotificationNames::SlideSourceDetected(), nullptr,
        platform::Dictionary{{VelmoraKeys::slideDetails,
                              platform::Value(std::make_shared<SlideDetails>(presentation, 1, "", nullptr))},
                             {VelmoraKeys::slideSourceDetails,
                              platform::Value(std::make_shared<SlideSourceDetails>("Keynote", "8.1"))},
                             {VelmoraKeys::presentationDetails, platform::Value(presentation)}});
    // The "sources" key is absent altogether, so the posted detection was not handled.
    EXPECT_FALSE(platform::UserDefaults::standard()->dictionaryForKey("sources"));
}

} // namespace
} // namespace velmora

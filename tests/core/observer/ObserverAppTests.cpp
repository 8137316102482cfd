// The observer process's application object: the crash-mode form on the watched instance's end,
// relaunching, quitting every instance, the recorded presentation applications, and which
// application object code running in either process reaches.
#include "framework/core/observer/Application.h"
#include "framework/core/observer/ObserverApp.h"

#include "framework/core/errors/ErrorHandler.h"
#include "framework/interface/feedback/FeedbackEnvironment.h"
#include "framework/interface/feedback/FeedbackRecoveryProtocol.h"
#include "framework/interface/feedback/PendingFeedbackReports.h"
#include "framework/interface/helpdesk/FreshdeskFeedbackHandler.h"
#include "framework/core/logging/AppLogger.h"
#include "platform/appkit/RunningApplication.h"
#include "platform/appkit/Window.h"
#include "platform/appkit/WindowController.h"
#include "platform/desktop/SimulatedApplication.h"
#include "platform/foundation/ProcessInfo.h"
#include "tests/core/CoreAppFixture.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace velmora {
namespace {

using ::testing::_;

// Fixture for driving an ObserverApp against doubles. The service callbacks read and write the
// fields below, so a test decides how a form opens, how a launch ends and which instances are
// listed by setting those fields before the observer acts.
class ObserverMode : public testing::CoreAppFixture {
protected:
    // Each call adds a new simulated application with the main bundle identifier to the current
    // desktop and wraps it by process identifier. Two calls give two distinct instances.
    std::shared_ptr<platform::RunningApplication> desktopApplication() {
        auto simulated = std::make_shared<platform::SimulatedApplication>("com.velmora.app", "Velmora");
        return platform::RunningApplication::withProcessIdentifier(platform::Desktop::current()->addApplication(simulated));
    }

    // Builds a fresh set of services for each observer. The lambdas capture this fixture, so their
    // results follow the fields' values at the time of each call, not when the services were made.
    ObserverAppServices services() {
        ObserverAppServices made;
        made.logger = logger;
        made.errorHandler = errorHandler;
        // When formsOpen is false, no window is made and the observer gets nullptr. Otherwise a
        // 480x420 titled, closable window is shown and appended to forms, so forms.size() counts
        // the forms opened so far.
        made.openCrashForm = [this]() -> std::shared_ptr<platform::WindowController> {
            if (!formsOpen) return nullptr;
            forms.push_back(std::make_shared<platform::WindowController>(std::make_shared<platform::Window>(
                platform::Rect(0, 0, 480, 420), platform::Window::titledStyle | platform::Window::closableStyle)));
            forms.back()->showWindow(nullptr);
            return forms.back();
        };
        // Every call appends its arguments to launches, even one that fails. std::exchange hands
        // out nextLaunch and clears it, so a preset instance serves one launch only. With nothing
        // preset, the caller's error slot, when given, gets a POSIX-domain error and the result is
        // null.
        made.launchMainApplication = [this](const std::vector<std::string>& arguments,
                                            std::optional<platform::Error>* error) {
            launches.push_back(arguments);
            if (!nextLaunch && error) *error = platform::Error("NSPOSIXErrorDomain", 2, {});
            return std::exchange(nextLaunch, nullptr);
        };
        // Returns a copy of others, the list the observer's quit goes through.
        made.otherInstances = [this] { return others; };
        return made;
    }

    // The main instance may be null, as the sources table uses, when no instance needs watching.
    std::shared_ptr<ObserverApp> watching(std::shared_ptr<platform::RunningApplication> main) {
        return ObserverApp::make(std::move(main), services());
    }

    // Forms in the order they opened; forms.back() is the newest.
    std::vector<std::shared_ptr<platform::WindowController>> forms;
    bool formsOpen = true;
    std::vector<std::vector<std::string>> launches;
    // Consumed by the next launch; null means that launch fails.
    std::shared_ptr<platform::RunningApplication> nextLaunch;
    std::vector<std::shared_ptr<platform::RunningApplication>> others;
};

// One end of the watched instance gives one form, and that form becomes feedbackWindow. The
// observer also drops the instance it watched.
TEST_F(ObserverMode, EachEndOfTheWatchedInstanceOpensExactlyOneCrashForm) {
    auto main = desktopApplication();
    auto app = watching(main);
    EXPECT_EQ(app->runningApplication(), main);
    // Draining the queue first shows that merely starting to watch opens nothing.
    platform::dispatch::runUntilIdle();
    EXPECT_TRUE(forms.empty());

    main->forceTerminate();
    platform::dispatch::runUntilIdle();
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_EQ(app->feedbackWindow(), forms.front());
    EXPECT_EQ(app->runningApplication(), nullptr);

    // A change of the same instance that still reaches us (queued before we stopped watching)
    // opens none.
    app->observeValue(platform::RunningApplication::isTerminatedKey, main);
    platform::dispatch::runUntilIdle();
    EXPECT_EQ(forms.size(), 1u);
    EXPECT_FALSE(exitStatus);
}

// An instance already terminated before make() still yields exactly one form once the queue
// drains, and is not kept as the watched instance.
TEST_F(ObserverMode, AnInstanceThatEndedBeforeItWasWatchedStillOpensOneForm) {
    auto main = desktopApplication();
    main->forceTerminate();
    platform::dispatch::runUntilIdle();
    ASSERT_TRUE(main->isTerminated());

    auto app = watching(main);
    platform::dispatch::runUntilIdle();
    EXPECT_EQ(forms.size(), 1u);
    EXPECT_EQ(app->runningApplication(), nullptr);
}

// A relaunch passes one argument, this process's identifier, so the new main instance can adopt
// this observer. The launched instance becomes the watched one at once, without waiting on the
// queue.
TEST_F(ObserverMode, RelaunchNamesThisProcessAndWatchesTheNewInstance) {
    auto app = watching(desktopApplication());
    app->runningApplication()->forceTerminate();
    platform::dispatch::runUntilIdle();

    auto relaunched = desktopApplication();
    nextLaunch = relaunched;
    app->relaunchApplication(nullptr);
    ASSERT_EQ(launches.size(), 1u);
    // For example, pid 4321 gives "--observerPid=4321", the text that
    // ObserverApplicationManager::sourcePid reads back.
    EXPECT_EQ(launches.front(), std::vector<std::string>{"--observerPid=" + std::to_string(::getpid())});
    EXPECT_EQ(app->runningApplication(), relaunched);

    // A second request while the relaunched instance runs would make a third process.
    nextLaunch = desktopApplication();
    // Since no launch happens, nextLaunch stays set and launches stays at one.
    app->relaunchApplication(nullptr);
    EXPECT_EQ(launches.size(), 1u);

    relaunched->forceTerminate();
    platform::dispatch::runUntilIdle();
    // The relaunched instance is watched like the first, so its end opens a second form, which
    // replaces the first as feedbackWindow.
    EXPECT_EQ(forms.size(), 2u);
    EXPECT_EQ(app->feedbackWindow(), forms.back());
}

// nextLaunch is null here, so the launch callback fills in an error. The observer reports it,
// keeps running with nothing watched, and a later relaunch from the same form succeeds.
TEST_F(ObserverMode, AFailedRelaunchLeavesTheObserverIdleAndRunning) {
    auto app = watching(desktopApplication());
    app->runningApplication()->forceTerminate();
    platform::dispatch::runUntilIdle();

    // The failed launch's error must reach the error handler exactly once.
    EXPECT_CALL(*errorHandler, track(::testing::A<const platform::Error&>(), _)).Times(1);
    app->relaunchApplication(nullptr);
    platform::dispatch::runUntilIdle();
    EXPECT_EQ(app->runningApplication(), nullptr);
    EXPECT_FALSE(exitStatus);

    // The form can ask again.
    auto relaunched = desktopApplication();
    nextLaunch = relaunched;
    app->relaunchApplication(nullptr);
    // Both attempts reached the launch callback, the failed one included.
    EXPECT_EQ(launches.size(), 2u);
    EXPECT_EQ(app->runningApplication(), relaunched);
}

// (Each ending is its own test: the application terminates once per process.)
TEST_F(ObserverMode, ClosingTheLastFormOfAnObserverWithNothingToWatchEndsIt) {
    auto app = watching(desktopApplication());
    app->runningApplication()->forceTerminate();
    platform::dispatch::runUntilIdle();
    ASSERT_TRUE(app->feedbackWindow());
    // A relaunch that failed leaves the form open, and the observer with it.
    app->relaunchApplication(nullptr);
    platform::dispatch::runUntilIdle();
    EXPECT_FALSE(exitStatus);

    // With no instance watched and this being the only form, closing it is what ends the observer
    // with status zero.
    app->feedbackWindow()->close();
    platform::dispatch::runUntilIdle();
    EXPECT_EQ(exitStatus, 0);
}

// Once a relaunch succeeds, closing the form must leave the observer running, because it still has
// an instance to watch.
TEST_F(ObserverMode, ClosingTheFormAfterARelaunchLeavesTheObserverWatching) {
    auto app = watching(desktopApplication());
    app->runningApplication()->forceTerminate();
    platform::dispatch::runUntilIdle();
    nextLaunch = desktopApplication();
    app->relaunchApplication(nullptr);
    ASSERT_TRUE(app->isWatchingRunningInstance());

    app->feedbackWindow()->close();
    platform::dispatch::runUntilIdle();
    EXPECT_FALSE(exitStatus);
    // The relaunched instance's end opens the next form.
    app->runningApplication()->forceTerminate();
    platform::dispatch::runUntilIdle();
    ASSERT_EQ(forms.size(), 2u);
    // The second form is shown, not merely created.
    EXPECT_TRUE(forms.back()->window()->isVisible());
    EXPECT_FALSE(exitStatus);
}

// When the form cannot open, the end of the instance leaves the observer with nothing to show or
// watch. It exits with status zero in the same drain.
TEST_F(ObserverMode, AnObserverWhoseFormCannotOpenEndsRatherThanLingerWithNothingToDo) {
    formsOpen = false;
    auto app = watching(desktopApplication());
    app->runningApplication()->forceTerminate();
    platform::dispatch::runUntilIdle();
    EXPECT_EQ(app->feedbackWindow(), nullptr);
    EXPECT_EQ(exitStatus, 0);
}

// Quit force-terminates the listed main instance, opens no form for that end, and sets the exit
// status before returning.
TEST_F(ObserverMode, QuitEndsTheRunningMainInstanceWithoutAFormAndThenItself) {
    auto main = desktopApplication();
    auto app = watching(main);
    // Our own process may be listed too; it is never force-terminated (that would kill this test).
    others = {platform::RunningApplication::current(), main};

    app->quit(nullptr);
    // The exit status is already set before any queued work runs.
    EXPECT_EQ(exitStatus, 0);
    EXPECT_EQ(app->runningApplication(), nullptr);
    platform::dispatch::runUntilIdle();
    // The termination of the main instance is only seen once the queue drains, and it still opens
    // no form.
    EXPECT_TRUE(main->isTerminated());
    EXPECT_TRUE(forms.empty());
}

// The observer is installed as delegate of the shared platform application. A termination request
// then exits at once with status zero and leaves the main instance running.
TEST_F(ObserverMode, ATerminationRequestEndsTheObserverAloneAndAtOnce) {
    auto main = desktopApplication();
    auto app = watching(main);
    EXPECT_EQ(platform::Application::shared()->delegate(), app);

    // What SIGTERM or SIGINT to the observer does.
    platform::Application::shared()->terminate(nullptr);
    EXPECT_EQ(exitStatus, 0);
    platform::dispatch::runUntilIdle();
    EXPECT_FALSE(main->isTerminated());
    EXPECT_TRUE(forms.empty());
}

// While a feedback report is pending, a termination request does not exit. An instance end
// arriving in that window opens no form, and the exit happens only after
// PendingFeedbackReports::end() and a drain.
TEST_F(ObserverMode, AnObserverAskedToEndOpensNoFormWhenTheMainInstanceEndsMeanwhile) {
    auto main = desktopApplication();
    auto app = watching(main);
    // A cancelled send keeps the observer until its report is made.
    PendingFeedbackReports::begin();
    platform::Application::shared()->terminate(nullptr);
    EXPECT_FALSE(exitStatus);
    // The main instance quits as well (its quit asked us to end first).
    main->forceTerminate();
    platform::dispatch::runUntilIdle();
    EXPECT_TRUE(forms.empty());
    PendingFeedbackReports::end();
    platform::dispatch::runUntilIdle();
    EXPECT_EQ(exitStatus, 0);
    EXPECT_TRUE(forms.empty());
}

// One row of the sources table. The optional sources value leaves the "sources" default unset when
// empty. expected lists name and version pairs in order, since vector comparison is
// order-sensitive.
struct SourcesCase {
    const char* name;
    std::optional<platform::Value> sources;
    std::vector<std::pair<std::string, std::string>> expected;
};

// Prints just the row name, so failures name the case instead of dumping the value.
void PrintTo(const SourcesCase& value, std::ostream* out) { *out << value.name; }

class ObserverSources : public ObserverMode, public ::testing::WithParamInterface<SourcesCase> {};

// Only dictionary entries whose value is text become slide sources. A missing key or a
// non-dictionary value yields none.
TEST_P(ObserverSources, KeepsOnlyEntriesWhoseVersionIsText) {
    if (GetParam().sources) platform::UserDefaults::standard()->set("sources", *GetParam().sources);
    // The defaults are written before make(), so the observer reads them when it is built. No
    // instance is needed.
    auto app = watching(nullptr);
    std::vector<std::pair<std::string, std::string>> details;
    for (const auto& source : app->slideSourceDetails()) details.emplace_back(source->name(), source->version());
    EXPECT_EQ(details, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ObserverSources,
    ::testing::Values(
        SourcesCase{"missing", std::nullopt, {}},
        SourcesCase{"not a dictionary", platform::Value("Keynote"), {}},
        SourcesCase{"text and integer",
                    platform::Value(platform::Dictionary{{"Keynote", "8.1"}, {"PowerPoint", std::int64_t{16}}}),
                    {{"Keynote", "8.1"}}},
        SourcesCase{"two texts", platform::Value(platform::Dictionary{{"Keynote", "8.1"}, {"PowerPoint", "16.0"}}),
                    {{"Keynote", "8.1"}, {"PowerPoint", "16.0"}}}),
    [](const ::testing::TestParamInfo<SourcesCase>& param) {
        // Test parameter names may hold only letters, digits and underscores, so every other
        // character becomes an underscore. For example, "text and integer" becomes
        // "text_and_integer".
        std::string name = param.param.name;
        for (auto& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

// Before any launch, no application object is published. Launching the main object makes
// Application::shared() that object and leaves ObserverApp::shared() null.
TEST_F(ObserverMode, InTheMainProcessApplicationSharedIsTheMainObject) {
    EXPECT_EQ(Application::shared(), nullptr);
    VelmoraApp::launch({platform::Application::didFinishLaunchingNotification, nullptr, {}}, configuration());
    ASSERT_NE(VelmoraApp::shared(), nullptr);
    EXPECT_EQ(Application::shared(), std::static_pointer_cast<BaseAppProtocol>(VelmoraApp::shared()));
    EXPECT_EQ(ObserverApp::shared(), nullptr);
}

// Launching the real observer installs it as the shared application with the accessory activation
// policy. The observer watches the given instance and uses the concrete logger, error handler and
// feedback handler types.
TEST_F(ObserverMode, InTheObserverProcessApplicationSharedIsTheObserverObject) {
    // Building the real collaborators starts the monitoring services: their reports stay here.
    const auto state = std::filesystem::temp_directory_path() / ("velmora-observer-" + std::to_string(::getpid()));
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);

    auto main = desktopApplication();
    ObserverApp::launch({platform::Application::didFinishLaunchingNotification, nullptr, {}}, main);
    auto observer = std::dynamic_pointer_cast<ObserverApp>(ObserverApp::shared());
    ASSERT_NE(observer, nullptr);
    EXPECT_EQ(Application::shared(), std::static_pointer_cast<BaseAppProtocol>(ObserverApp::shared()));
    EXPECT_EQ(VelmoraApp::shared(), nullptr);
    EXPECT_EQ(platform::Application::shared()->activationPolicy(), platform::ApplicationActivationPolicy::accessory);
    EXPECT_EQ(observer->runningApplication(), main);
    EXPECT_NE(std::dynamic_pointer_cast<AppLogger>(observer->logger()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<ErrorHandler>(observer->errorHandler()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<FreshdeskFeedbackHandler>(observer->feedbackHandler()), nullptr);

    // The crash-mode form's requests reach this object: it stops watching and ends the process.
    auto recovery = FeedbackEnvironment::recovery();
    ASSERT_NE(recovery, nullptr);
    // A relaunch asked while the main instance runs starts nothing, and says it runs.
    EXPECT_TRUE(recovery->relaunchApplication(nullptr));
    EXPECT_EQ(observer->runningApplication(), main);
    // Quit clears the watched instance and exits with status zero synchronously.
    recovery->quit(nullptr);
    EXPECT_EQ(observer->runningApplication(), nullptr);
    EXPECT_EQ(exitStatus, 0);

    std::error_code ignored;
    std::filesystem::remove_all(state, ignored);
}

} // namespace
} // namespace velmora

/*
 * Tests how processes launched through the workspace, entered in the process registry, or
 * simulated on the desktop are found, ordered and ended as running applications. The fixture
 * launches bundles with the single argument "60" and keeps every successful instance, so TearDown
 * can force-end any still running and wait until the watcher reports its exit. An end becomes
 * visible on the instance only after a main-queue turn run by dispatch::runUntilIdle, which
 * several tests check on both sides of that turn. Processes the test spawns itself are reaped by
 * the test through reapedStatus, while workspace launches are reaped by the watcher. Parameterised
 * suites cover terminate against forceTerminate and two kinds of failed launch.
 */
#include "platform/appkit/RunningApplication.h"

#include "AppkitTestEnvironment.h"
#include "TestBundle.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/BundleProcesses.h"
#include "platform/appkit/ProcessHandle.h"
#include "platform/appkit/ProcessRegistry.h"
#include "platform/appkit/ProcessWatcher.h"
#include "platform/appkit/Workspace.h"
#include "platform/desktop/SimulatedApplication.h"
#include "platform/foundation/KeyValueObserver.h"

#include <gmock/gmock.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace platform::testing {
namespace {

using ::testing::ElementsAre;

// One bound shared by every wait for the watcher to report an exit, so a child that never ends
// fails the test instead of hanging it.
constexpr double waitLimit = 60;

// Appends each notified key path in arrival order, so a test can check that isTerminated was
// announced exactly once, and not before the main-queue turn.
class RecordingObserver : public KeyValueObserver {
public:
    void observeValue(const std::string& keyPath, const std::shared_ptr<Object>&) override { changes.push_back(keyPath); }
    std::vector<std::string> changes;
};

// Starts a process directly (not through the workspace); the test is its parent and reaps it.
pid_t spawn(const std::string& executable) {
    // Passes the same single argument as launch does; posix_spawn returns an error number rather
    // than setting pid, so any failure yields 0, which callers reject with ASSERT_GT.
    std::string seconds = "60";
    char* argv[] = {const_cast<char*>(executable.c_str()), seconds.data(), nullptr};
    pid_t pid = 0;
    return ::posix_spawn(&pid, executable.c_str(), nullptr, nullptr, argv, environ) == 0 ? pid : 0;
}

// Blocks until the child ends, retrying waitpid while a signal interrupts it, and returns the raw
// wait status for WIFSIGNALED and WTERMSIG; on any other waitpid failure the status stays 0.
int reapedStatus(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return status;
}

class RunningApplicationTest : public AppkitTest {
protected:
    // Only instances not yet terminated whose forceTerminate succeeds are waited on, so no
    // launched child outlives the test that started it before the base fixture is torn down.
    void TearDown() override {
        for (const auto& application : launched)
            if (!application->isTerminated() && application->forceTerminate())
                ProcessWatcher::shared().waitForExitReported(application->processIdentifier(), waitLimit);
        AppkitTest::TearDown();
    }

    // A failed launch is a non-fatal expectation that prints the error description and returns
    // nullptr, so callers still ASSERT on the result; only successful launches are kept for
    // TearDown.
    std::shared_ptr<RunningApplication> launch(const TestBundle& bundle, Workspace::LaunchOptions options) {
        std::optional<Error> error;
        auto application = Workspace::shared().launchApplication(Url::fileUrl(bundle.path(), true), options, {"60"}, &error);
        EXPECT_TRUE(application) << (error ? error->description() : "no error");
        EXPECT_FALSE(error);
        if (application) launched.push_back(application);
        return application;
    }

    std::vector<std::shared_ptr<RunningApplication>> launched;
};

// The instance is found by bundle identifier and by pid as the same object; after terminate the
// watcher reports the exit, but isTerminated and the observer change only on the next main-queue
// turn, after which the instance is unlisted and both terminate calls return false.
TEST_F(RunningApplicationTest, LaunchedInstanceIsFoundAndItsEndArrivesOnALaterTurn) {
    TestBundle bundle("Probe", TestBundle::uniqueIdentifier("probe"));
    auto application = launch(bundle, {true, true, true});
    ASSERT_TRUE(application);
    const pid_t pid = application->processIdentifier();
    EXPECT_GT(pid, 0);
    EXPECT_EQ(application->bundleIdentifier(), bundle.identifier());
    ASSERT_TRUE(application->bundleURL());
    EXPECT_EQ(application->bundleURL()->path(), bundle.path());
    EXPECT_TRUE(traced("app: launched Probe.app (pid " + std::to_string(pid) + ") 60, hidden"));

    const auto found = RunningApplication::runningApplications(bundle.identifier());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front(), application);
    EXPECT_EQ(RunningApplication::withProcessIdentifier(pid), application);

    auto observer = std::make_shared<RecordingObserver>();
    application->addObserver(observer, RunningApplication::isTerminatedKey);
    EXPECT_TRUE(application->terminate());
    ASSERT_TRUE(ProcessWatcher::shared().waitForExitReported(pid, waitLimit));
    EXPECT_FALSE(application->isTerminated());  // only on a main-queue turn
    EXPECT_TRUE(observer->changes.empty());

    dispatch::runUntilIdle();
    EXPECT_TRUE(application->isTerminated());
    EXPECT_THAT(observer->changes, ElementsAre("isTerminated"));
    EXPECT_TRUE(RunningApplication::runningApplications(bundle.identifier()).empty());
    EXPECT_FALSE(application->terminate());
    EXPECT_FALSE(application->forceTerminate());
    // Our child was reaped by the watcher.
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

// The third launch option decides whether a new process is started: false returns the instance
// already running, true starts a second one, and here both are then listed with the smaller pid
// first.
TEST_F(RunningApplicationTest, LaunchWithoutNewInstanceReturnsTheRunningOne) {
    TestBundle bundle("Single", TestBundle::uniqueIdentifier("single"));
    auto first = launch(bundle, {true, true, true});
    ASSERT_TRUE(first);
    auto again = launch(bundle, {true, true, false});
    EXPECT_EQ(again, first);
    auto another = launch(bundle, {true, true, true});
    ASSERT_TRUE(another);
    EXPECT_NE(another->processIdentifier(), first->processIdentifier());
    const auto found = RunningApplication::runningApplications(bundle.identifier());
    ASSERT_EQ(found.size(), 2u);
    EXPECT_LT(found[0]->processIdentifier(), found[1]->processIdentifier());
}

// Which end call to make and the signal the child's wait status must show: SIGTERM after
// terminate, SIGKILL after forceTerminate.
struct SignalCase {
    bool force;
    int expectedSignal;
};

class RunningApplicationSignalTest : public RunningApplicationTest, public ::testing::WithParamInterface<SignalCase> {};

// The test spawned the process, so it reaps it with reapedStatus rather than the watcher; the
// watcher must still report the exit before a main-queue turn marks the instance terminated.
TEST_P(RunningApplicationSignalTest, RegisteredProcessIsSignalledThroughItsPidfd) {
    TestBundle bundle("Other", TestBundle::uniqueIdentifier("other"));
    const pid_t pid = spawn(bundle.executable());
    ASSERT_GT(pid, 0);
    // Not started through the workspace: it is found only once it is in the registry.
    EXPECT_EQ(RunningApplication::withProcessIdentifier(pid), nullptr);
    ASSERT_TRUE(ProcessRegistry::shared().add(pid));
    auto application = RunningApplication::withProcessIdentifier(pid);
    ASSERT_TRUE(application);
    EXPECT_EQ(application->bundleIdentifier(), bundle.identifier());
    EXPECT_EQ(RunningApplication::runningApplications(bundle.identifier()), std::vector{application});

    EXPECT_TRUE(GetParam().force ? application->forceTerminate() : application->terminate());
    const int status = reapedStatus(pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), GetParam().expectedSignal);
    ASSERT_TRUE(ProcessWatcher::shared().waitForExitReported(pid, waitLimit));
    dispatch::runUntilIdle();
    EXPECT_TRUE(application->isTerminated());
}

// Each instance is named by its force flag, giving the names terminate and forceTerminate.
INSTANTIATE_TEST_SUITE_P(Signals, RunningApplicationSignalTest,
                         ::testing::Values(SignalCase{false, SIGTERM}, SignalCase{true, SIGKILL}),
                         [](const auto& testCase) { return std::string(testCase.param.force ? "forceTerminate" : "terminate"); });

TEST_F(RunningApplicationTest, ProcessesOutsideABundleOrOfAnotherBundleAreNotListed) {
    TestBundle bundle("Mine", TestBundle::uniqueIdentifier("mine"));
    TestBundle other("Theirs", TestBundle::uniqueIdentifier("theirs"));
    const pid_t plain = spawn("/bin/sleep");
    const pid_t foreign = spawn(other.executable());
    ASSERT_GT(plain, 0);
    ASSERT_GT(foreign, 0);
    // Even once entered, a process outside a bundle is refused and one of another bundle is
    // listed only under its own identifier.
    EXPECT_FALSE(ProcessRegistry::shared().add(plain));
    ASSERT_TRUE(ProcessRegistry::shared().add(foreign));
    EXPECT_EQ(RunningApplication::withProcessIdentifier(plain), nullptr);
    EXPECT_TRUE(RunningApplication::runningApplications(bundle.identifier()).empty());
    EXPECT_EQ(RunningApplication::runningApplications(other.identifier()).size(), 1u);
    ::kill(plain, SIGKILL);
    ::kill(foreign, SIGKILL);
    // Both were spawned by the test, so it reaps them after SIGKILL itself.
    reapedStatus(plain);
    reapedStatus(foreign);
}

// The child's launch time is at or after the current process's; launchedBefore is strict, so no
// instance is launched before itself, and the listed instance carries the same launch time.
TEST_F(RunningApplicationTest, AChildIsOrderedAfterTheProcessThatLaunchedIt) {
    TestBundle bundle("Later", TestBundle::uniqueIdentifier("later"));
    auto child = launch(bundle, {true, true, true});
    ASSERT_TRUE(child);
    auto current = RunningApplication::current();
    ASSERT_TRUE(current->launchTime());
    ASSERT_TRUE(child->launchTime());
    EXPECT_GE(*child->launchTime(), *current->launchTime());
    EXPECT_TRUE(current->launchedBefore(*child));
    EXPECT_FALSE(child->launchedBefore(*current));
    EXPECT_FALSE(child->launchedBefore(*child));
    // The same order whichever way the child is found.
    EXPECT_EQ(RunningApplication::runningApplications(bundle.identifier()).front()->launchTime(), child->launchTime());
}

// Simulated desktop applications carry no launch time, so the order falls back to the process
// identifier: launchedBefore matches first < second, and exactly one direction holds for two
// distinct pids.
TEST_F(RunningApplicationTest, DesktopApplicationsHaveNoLaunchTimeAndAreOrderedByIdentifier) {
    const pid_t first = desktop->addApplication(std::make_shared<SimulatedApplication>("com.example.Slides", "Slides"));
    const pid_t second = desktop->addApplication(std::make_shared<SimulatedApplication>("com.example.Slides", "Slides"));
    auto a = RunningApplication::withProcessIdentifier(first);
    auto b = RunningApplication::withProcessIdentifier(second);
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(a->launchTime());
    EXPECT_EQ(a->launchedBefore(*b), first < second);
    EXPECT_NE(a->launchedBefore(*b), b->launchedBefore(*a));
}

TEST_F(RunningApplicationTest, SimulatedApplicationsAreNeverLookedUpAmongOurProcesses) {
    // A process of ours that claims Keynote's identifier is not Keynote.
    TestBundle impostor("Keynote", "com.apple.iWork.Keynote");
    ASSERT_TRUE(launch(impostor, {true, true, true}));
    // While only our impostor runs, nothing is listed under that identifier; once the simulated
    // application is added, only its pid is found.
    EXPECT_TRUE(RunningApplication::runningApplications("com.apple.iWork.Keynote").empty());
    const pid_t keynote = desktop->addApplication(std::make_shared<SimulatedApplication>("com.apple.iWork.Keynote", "Keynote"));
    const auto found = RunningApplication::runningApplications("com.apple.iWork.Keynote");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front()->processIdentifier(), keynote);
}

// Zero, the negatives and INT_MIN all give no instance and no process handle; kill treats 0 and
// negative pids as process groups, which is why none of them may produce a handle.
TEST_F(RunningApplicationTest, IdentifiersAtOrBelowZeroNameNoApplicationAndAreNeverSignalled) {
    for (pid_t pid : {0, -1, -5, INT_MIN}) {
        EXPECT_EQ(RunningApplication::withProcessIdentifier(pid), nullptr) << pid;
        EXPECT_EQ(ProcessHandle::open(pid), nullptr) << pid;
    }
}

// The current instance is this process under its own pid; terminate returns at once without
// exiting, and the exit hook runs exactly once, on the next main-queue turn.
TEST_F(RunningApplicationTest, CurrentIsThisProcessAndQuitsThroughTheMainQueue) {
    auto current = RunningApplication::current();
    ASSERT_TRUE(current);
    EXPECT_EQ(current->processIdentifier(), ::getpid());
    EXPECT_EQ(RunningApplication::withProcessIdentifier(::getpid()), current);
    int exits = 0;
    Application::shared()->setExitHook([&](int) { ++exits; });
    EXPECT_TRUE(current->terminate());
    EXPECT_EQ(exits, 0);
    dispatch::runUntilIdle();
    EXPECT_EQ(exits, 1);
}

// A simulated application is listed under its bundle identifier and found by its pid as the same
// instance; it starts inactive, activate makes it active, and its end shows, and unlists it, only
// after a main-queue turn.
TEST_F(RunningApplicationTest, DesktopApplicationsComeFromTheDesktop) {
    const pid_t pid = desktop->addApplication(std::make_shared<SimulatedApplication>("com.example.Slides", "Slides"));
    auto found = RunningApplication::runningApplications("com.example.Slides");
    ASSERT_EQ(found.size(), 1u);
    auto slides = found.front();
    EXPECT_EQ(slides->processIdentifier(), pid);
    EXPECT_EQ(RunningApplication::withProcessIdentifier(pid), slides);
    EXPECT_FALSE(slides->isActive());
    EXPECT_TRUE(slides->activate(0));
    EXPECT_TRUE(slides->isActive());

    auto observer = std::make_shared<RecordingObserver>();
    slides->addObserver(observer, RunningApplication::isTerminatedKey);
    EXPECT_TRUE(slides->terminate());
    EXPECT_FALSE(slides->isTerminated());
    dispatch::runUntilIdle();
    EXPECT_TRUE(slides->isTerminated());
    EXPECT_THAT(observer->changes, ElementsAre("isTerminated"));
    EXPECT_TRUE(RunningApplication::runningApplications("com.example.Slides").empty());
}

// Each flag shapes the broken bundle: with or without an identifier, with or without an
// executable, or a path pointing past it to a bundle that is not there; name also names the test
// instance.
struct LaunchFailure {
    std::string name;
    bool withIdentifier;
    bool withExecutable;
    bool missingBundle;
};

class WorkspaceLaunchFailureTest : public RunningApplicationTest, public ::testing::WithParamInterface<LaunchFailure> {};

TEST_P(WorkspaceLaunchFailureTest, FailsWithAnError) {
    const auto& param = GetParam();
    TestBundle bundle(param.name, param.withIdentifier ? TestBundle::uniqueIdentifier("broken") : "", param.withExecutable);
    // Appending "-missing.app" to the real bundle's path names a bundle that does not exist.
    const std::string path = param.missingBundle ? bundle.path() + "-missing.app" : bundle.path();
    std::optional<Error> error;
    auto application = Workspace::shared().launchApplication(Url::fileUrl(path, true), {true, true, true}, {}, &error);
    EXPECT_EQ(application, nullptr);
    ASSERT_TRUE(error);
    // Both kinds of failure are reported in the POSIX domain with a non-empty description.
    EXPECT_EQ(error->domain(), "NSPOSIXErrorDomain");
    EXPECT_FALSE(error->localizedDescription().empty());
}

INSTANTIATE_TEST_SUITE_P(Failures, WorkspaceLaunchFailureTest,
                         ::testing::Values(LaunchFailure{"NoExecutable", true, false, false},
                                           LaunchFailure{"Missing", true, true, true}),
                         [](const auto& testCase) { return testCase.param.name; });

// A URL that is not a file URL is refused with an error and nothing is launched.
TEST_F(RunningApplicationTest, WorkspaceRefusesUrlsThatAreNotFiles) {
    std::optional<Error> error;
    EXPECT_EQ(Workspace::shared().launchApplication(*Url::parse("https://example.com/X.app"), {}, {}, &error), nullptr);
    EXPECT_TRUE(error);
}

// open hands the https URL to the simulated desktop browser, which records it unchanged.
TEST_F(RunningApplicationTest, WorkspaceOpensUrlsInTheDesktopBrowser) {
    EXPECT_TRUE(Workspace::shared().open(*Url::parse("https://example.com/support/home")));
    EXPECT_THAT(desktop->browser().openedUrls(), ElementsAre("https://example.com/support/home"));
}

// The executable must sit directly in Contents/MacOS of a directory ending in .app, and the bundle
// is the path before /Contents; a deeper file, an empty file name, a directory without .app or any
// other path gives no bundle, and spaces are kept as they are.
TEST(BundleOfExecutableTest, OnlyExecutablesDirectlyInContentsMacOSOfAnAppBelong) {
    EXPECT_EQ(applicationBundleOfExecutable("/opt/X.app/Contents/MacOS/x"), "/opt/X.app");
    EXPECT_EQ(applicationBundleOfExecutable("/a/b c/Velmora.app/Contents/MacOS/velmora_mac_app"), "/a/b c/Velmora.app");
    EXPECT_FALSE(applicationBundleOfExecutable("/opt/X/Contents/MacOS/x"));
    EXPECT_FALSE(applicationBundleOfExecutable("/opt/X.app/Contents/MacOS/sub/x"));
    EXPECT_FALSE(applicationBundleOfExecutable("/opt/X.app/Contents/MacOS/"));
    EXPECT_FALSE(applicationBundleOfExecutable("/usr/bin/sleep"));
}

} // namespace
} // namespace platform::testing

// Finding, adopting and launching the observer process, and quitting together with it.
#include "framework/core/observer/Observer.h"
#include "framework/core/observer/ObserverApplicationManager.h"
#include "framework/core/app/VelmoraApp.h"

#include "platform/appkit/RunningApplication.h"
#include "platform/desktop/SimulatedApplication.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/ProcessInfo.h"
#include "tests/core/CoreAppFixture.h"

#include <unistd.h>

namespace velmora {
namespace {

// Extra arguments placed after the executable path, and the identifier expected back, or none.
struct PidCase {
    std::vector<std::string> arguments;
    std::optional<std::int32_t> pid;
};

// Prints the argument list so a failing row can be told apart.
void PrintTo(const PidCase& value, std::ostream* out) {
    *out << ::testing::PrintToString(value.arguments);
}

class ObserverPidArgument : public ::testing::TestWithParam<PidCase> {};

// Checks both the static parser on an explicit list and the instance property, which reads
// ProcessInfo's arguments. Setting the arguments just before the call must be seen at once.
TEST_P(ObserverPidArgument, ParsesTheTextAfterTheLastEqualsSign) {
    // The executable path comes first and never holds the flag.
    std::vector<std::string> arguments{"/Applications/Velmora.app/Contents/MacOS/velmora_mac_app"};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    EXPECT_EQ(ObserverApplicationManager::sourcePid(arguments), GetParam().pid);

    // The property reads the process's arguments on every call.
    platform::ProcessInfo::processInfo().setArguments(arguments);
    EXPECT_EQ(ObserverApplicationManager().observerApplicationSourcePid(), GetParam().pid);
}

// Traced rows: "--observerPid=12=34" gives 34 because only the text after the last '=' is parsed,
// and "=9=x" gives none. Only the first flag counts: "10" then "20" gives 10, and a bad first
// value is not skipped for a good second one. Values must fit 32 bits, so 2147483647 passes while
// 4294967296 and -2147483649 fail. One leading sign is allowed, but spaces, hex, a bare sign and a
// changed prefix or case are not.
INSTANTIATE_TEST_SUITE_P(
    Table, ObserverPidArgument,
    ::testing::Values(PidCase{{}, std::nullopt}, PidCase{{"--observerMode"}, std::nullopt},
                      PidCase{{"--observerPid=1234"}, 1234}, PidCase{{"--observerPid=12=34"}, 34},
                      PidCase{{"--observerPid="}, std::nullopt}, PidCase{{"--observerPid=abc"}, std::nullopt},
                      PidCase{{"--observerPid= 12"}, std::nullopt}, PidCase{{"--observerPid=12 "}, std::nullopt},
                      PidCase{{"--observerPid=4294967296"}, std::nullopt},
                      PidCase{{"--observerPid=2147483647"}, 2147483647},
                      PidCase{{"--observerPid=-2147483649"}, std::nullopt}, PidCase{{"--observerPid=-5"}, -5},
                      PidCase{{"--observerPid=+7"}, 7}, PidCase{{"--observerPid=+-7"}, std::nullopt},
                      PidCase{{"--observerPid=++7"}, std::nullopt}, PidCase{{"--observerPid=-"}, std::nullopt},
                      PidCase{{"--observerPid=0x10"}, std::nullopt},
                      PidCase{{"--observerPid=10", "--observerPid=20"}, 10},
                      PidCase{{"--observerPid=abc", "--observerPid=20"}, std::nullopt},
                      PidCase{{"--observerPid =10"}, std::nullopt}, PidCase{{"--observerpid=10"}, std::nullopt},
                      PidCase{{"x--observerPid=10"}, std::nullopt}, PidCase{{"--observerPid=9=x"}, std::nullopt}));

// A manager whose command line, lookup and launch are preset, to see which way a request goes.
class ScriptedManager final : public ObserverApplicationManagerProtocol {
public:
    // Returns the preset identifier, or none to take the launch-only path.
    std::optional<std::int32_t> observerApplicationSourcePid() const override { return sourcePid; }
    // Records each identifier it is asked for, then returns the preset result, which may be null
    // to mean nothing was found.
    std::shared_ptr<platform::RunningApplication> findObserverApplication(std::int32_t withPid) const override {
        looked.push_back(withPid);
        return found;
    }
    // Counts each launch, including repeats across requests.
    std::shared_ptr<platform::RunningApplication> launchObserverApplication() const override {
        ++launches;
        return launched;
    }

    std::optional<std::int32_t> sourcePid;
    std::shared_ptr<platform::RunningApplication> found;
    std::shared_ptr<platform::RunningApplication> launched;
    // Mutable because the overrides are const.
    mutable std::vector<std::int32_t> looked;
    mutable int launches = 0;
};

class ObserverProcess : public testing::CoreAppFixture {
protected:
    // A desktop application: an application of the desktop, never a process of ours.
    std::shared_ptr<platform::RunningApplication> desktopApplication(const std::string& bundleIdentifier) {
        auto simulated = std::make_shared<platform::SimulatedApplication>(bundleIdentifier, "Velmora");
        return platform::RunningApplication::withProcessIdentifier(platform::Desktop::current()->addApplication(simulated));
    }

    // Publishes the main application with a configuration carrying the given manager. It returns
    // the shared object downcast, which is null if that object is not a VelmoraApp.
    std::shared_ptr<VelmoraApp> launch(std::shared_ptr<const ObserverApplicationManagerProtocol> manager) {
        VelmoraApp::launch({platform::Application::didFinishLaunchingNotification, nullptr, {}},
                           configuration(std::move(manager)));
        return std::dynamic_pointer_cast<VelmoraApp>(VelmoraApp::shared());
    }
};

// With a named identifier that resolves, the request returns the found process. It looks up
// exactly that identifier and launches nothing.
TEST_F(ObserverProcess, RequestAdoptsTheNamedObserverInsteadOfLaunching) {
    ScriptedManager manager;
    manager.sourcePid = 512;
    manager.found = desktopApplication("com.velmora.app");
    manager.launched = desktopApplication("com.velmora.app");
    EXPECT_EQ(manager.requestObserverApplication(), manager.found);
    EXPECT_EQ(manager.looked, std::vector<std::int32_t>{512});
    EXPECT_EQ(manager.launches, 0);
}

// Without a source identifier, the request launches and never looks anything up. With -5 and
// nothing found, it looks up -5 first and then launches, so launches totals two across both
// requests.
TEST_F(ObserverProcess, RequestLaunchesWithoutANamedOrFoundObserver) {
    ScriptedManager manager;
    manager.launched = desktopApplication("com.velmora.app");
    EXPECT_EQ(manager.requestObserverApplication(), manager.launched);
    EXPECT_TRUE(manager.looked.empty());

    manager.sourcePid = -5;
    EXPECT_EQ(manager.requestObserverApplication(), manager.launched);
    EXPECT_EQ(manager.looked, std::vector<std::int32_t>{-5});
    EXPECT_EQ(manager.launches, 2);
}

// The real manager resolves none of these identifiers, including zero, negative values, one and
// this process's own. Desktop applications carrying our own identifier are not adopted either, and
// the current process is not counted as an own-bundle process.
TEST_F(ObserverProcess, NeverAdoptsAnythingButAnotherProcessOfOurBundle) {
    // Falls back to the usual identifier when the test bundle reports none.
    const auto identifier = platform::Bundle::main()->identifier().value_or("com.velmora.app");
    ObserverApplicationManager manager;
    for (std::int32_t pid : {0, -1, -5, 1, static_cast<std::int32_t>(::getpid())})
        EXPECT_EQ(manager.findObserverApplication(pid), nullptr) << pid;
    // The desktop's applications are not our user's processes, whatever identifier they carry.
    for (const auto& bundle : {identifier, std::string("com.apple.iWork.Keynote")}) {
        auto other = desktopApplication(bundle);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(manager.findObserverApplication(other->processIdentifier()), nullptr) << bundle;
        EXPECT_FALSE(ObserverApplicationManager::isOwnBundleProcess(*other)) << bundle;
    }
    EXPECT_FALSE(ObserverApplicationManager::isOwnBundleProcess(*platform::RunningApplication::current()));
}

// A bundle URL that does not exist makes the launch return null. The main object then holds no
// observer, and its quit exits at once with status zero.
TEST_F(ObserverProcess, AFailedLaunchLeavesNoObserverAndQuittingTerminatesAtOnce) {
    auto manager = std::make_shared<ObserverApplicationManager>(platform::Url::fileUrl("/nonexistent/Velmora.app", true));
    EXPECT_EQ(manager->launchObserverApplication(), nullptr);

    auto app = launch(manager);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->observerApplication(), nullptr);
    app->quit(nullptr);
    EXPECT_EQ(exitStatus, 0);
}

// A termination request does not exit in the same turn. After a drain, the app is terminating, the
// monitor has seen begin then quit, the observer has ended, and the exit status is zero.
TEST_F(ObserverProcess, ATerminationRequestQuitsThroughTheApplicationObserverFirst) {
    auto observer = desktopApplication("com.velmora.app");
    auto app = launch(std::make_shared<testing::FakeObserverApplicationManager>(observer));
    ASSERT_EQ(app->observerApplication(), observer);

    // What SIGTERM, SIGINT and the desktop's quit request do.
    platform::Application::shared()->terminate(nullptr);
    EXPECT_FALSE(exitStatus);
    platform::dispatch::runUntilIdle();
    EXPECT_TRUE(app->status().isTerminating());
    EXPECT_EQ(monitor()->calls, (std::vector<std::string>{"begin", "quit"}));
    EXPECT_TRUE(observer->isTerminated());
    EXPECT_EQ(exitStatus, 0);
}

// Quit asks the observer to end, and exit waits until that end is seen on a later turn.
TEST_F(ObserverProcess, QuittingTerminatesOnlyOnceTheObserverHasEnded) {
    auto observer = desktopApplication("com.velmora.app");
    auto app = launch(std::make_shared<testing::FakeObserverApplicationManager>(observer));
    app->quit(nullptr);
    // The observer's end arrives on later turns; nothing terminates before.
    EXPECT_FALSE(exitStatus);
    EXPECT_FALSE(observer->isTerminated());
    platform::dispatch::runUntilIdle();
    EXPECT_TRUE(observer->isTerminated());
    EXPECT_EQ(exitStatus, 0);
    // The bounded wait's turn later finds the application terminating already.
    platform::dispatch::advance(60);
    EXPECT_EQ(exitStatus, 0);
}

// The callback runs once per observeValue call, whatever the key or object, a null object
// included.
TEST(ObserverCallback, RunsOnEveryChangeItHearsOf) {
    int calls = 0;
    auto observer = std::make_shared<Observer>([&calls] { ++calls; });
    observer->observeValue(platform::RunningApplication::isTerminatedKey, nullptr);
    observer->observeValue("isActive", std::make_shared<platform::Object>());
    EXPECT_EQ(calls, 2);
}

} // namespace
} // namespace velmora

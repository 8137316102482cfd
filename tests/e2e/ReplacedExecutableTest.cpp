// The bundle's executable replaced on disk while the application runs, as an upgrade replaces it
// (a new file renamed over the old one): the instances that run keep being known by the bundle
// they were launched from. A launch by hand still quits while a pair runs, an observer is taken up
// only by the main instance it watches, a relaunch from the crash form starts no second observer,
// and every crash ends in one crash form. Each case counts the main instances, observers and
// crash forms it sees.
#include "tests/e2e/AppBundleCopy.h"
#include "tests/e2e/AppProcess.h"
#include "tests/e2e/FormSteps.h"
#include "tests/e2e/LoopbackHelpdesk.h"
#include "tests/e2e/RegistryEntries.h"
#include "tests/e2e/TraceLines.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace velmora::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string observerLaunched = "--observerMode, hidden";
const std::string crashFormOpened = "[observer] window: opened";
const std::string watchingLog = "ObserverApp:\twatching the main instance (pid ";

class ReplacedExecutable;

struct Upgrade {
    std::string name;
    // The observer's steps on its crash forms.
    std::string observerSteps;
    // Runs the case once the first main instance has started.
    std::function<void(ReplacedExecutable&)> run;
};

void PrintTo(const Upgrade& upgrade, std::ostream* out) { *out << upgrade.name; }

class ReplacedExecutable : public ::testing::TestWithParam<Upgrade> {
public:
    LoopbackHelpdesk helpdesk{201};
    AppBundleCopy bundle{".replaced" + std::to_string(::getpid()),
                         {{"VelmoraHelpdeskHost", helpdesk.origin()}, {"VelmoraHelpdeskAPIKey", "e2e-helpdesk-key"}}};
    std::unique_ptr<AppProcess> app;   // the first main instance; its observer and relaunches share its trace
    std::unique_ptr<AppProcess> hand;  // a launch by hand
    pid_t observer = -1;               // the first main instance's observer

    ReplacedExecutable() {
        // A runtime folder of the test's own: the registry holds this test's instances only.
        fs::create_directory(runtimeFolder());
        fs::permissions(runtimeFolder(), fs::perms::owner_all);
    }

    fs::path runtimeFolder() const { return bundle.folder() / "runtime"; }

    std::unique_ptr<AppProcess> start(const std::string& name, const std::string& scenario = {}) {
        auto environment = bundle.environment(scenario);
        environment["XDG_RUNTIME_DIR"] = runtimeFolder().string();
        return std::make_unique<AppProcess>(bundle.executable(), std::vector<std::string>{"--skipApplicationFolderCheck"},
                                            environment, bundle.stderrPath(name));
    }

    // Waits until the first main instance's observer watches `mainPid`.
    bool observerWatches(pid_t mainPid) const {
        return bundle.watchProcesses(startTimeout, [&] {
            return bundle.stderrOf("main").find(watchingLog + std::to_string(mainPid) + ")") != std::string::npos;
        });
    }

    // Waits until the pair runs: the observer launched and watching the first main instance.
    bool waitForThePair() {
        const auto launched = app->waitForLine(observerLaunched, startTimeout);
        if (launched) observer = pidInTraceLine(*launched);
        return launched && observerWatches(app->pid());
    }

    // A launch by hand, which finds the pair and quits by itself.
    void launchByHandQuits() {
        hand = start("hand");
        std::optional<int> status;
        EXPECT_TRUE(bundle.watchProcesses(startTimeout, [&] { return (status = hand->waitForExit(0ms)).has_value(); }, 3))
            << bundle.stderrOf("hand");
        EXPECT_EQ(status, 0) << bundle.stderrOf("hand");
    }

    // Kills the main instance `pid` (the first one is this test's child), and waits for the
    // crash forms to number `forms`.
    void crash(pid_t pid, std::size_t forms) {
        if (pid == app->pid()) {
            app->signal(SIGKILL);
            app->waitForExit(exitTimeout);
        } else {
            ::kill(pid, SIGKILL);
        }
        EXPECT_TRUE(bundle.watchProcesses(startTimeout, [&] {
            app->waitForLine("\n", 50ms, app->lines().size());
            return crashForms() >= forms;
        })) << ::testing::PrintToString(app->lines());
    }

    std::size_t crashForms() const {
        return app->countLines(crashFormOpened) + (hand ? hand->countLines(crashFormOpened) : 0);
    }
    std::size_t observerLaunches() const {
        return app->countLines(observerLaunched) + (hand ? hand->countLines(observerLaunched) : 0);
    }

    // What runs now and what was shown, checked against what one main instance and one observer
    // would show.
    void expectSeen(std::size_t mains, std::size_t observers, std::size_t forms) {
        // The traces as far as they are written now.
        for (auto* process : {app.get(), hand.get()})
            if (process) process->waitForLine("\n", 50ms, process->lines().size());
        const auto mainInstances = bundle.mainInstances().size();
        const auto observersRunning = bundle.observers().size();
        std::cerr << GetParam().name << ": " << mainInstances << " main instance(s), " << observersRunning
                  << " observer(s), " << crashForms() << " crash form(s), " << observerLaunches()
                  << " observer launch(es)\n";
        EXPECT_EQ(mainInstances, mains) << bundle.stderrOf("main") << bundle.stderrOf("hand");
        EXPECT_EQ(observersRunning, observers) << bundle.stderrOf("main") << bundle.stderrOf("hand");
        EXPECT_EQ(crashForms(), forms) << ::testing::PrintToString(app->lines());
        EXPECT_EQ(observerLaunches(), 1u) << ::testing::PrintToString(app->lines());
    }

    // Ends what still runs, observer first, and waits until nothing does.
    void endAll() {
        for (const pid_t pid : bundle.observers()) ::kill(pid, SIGTERM);
        for (const pid_t pid : bundle.mainInstances()) ::kill(pid, SIGTERM);
        EXPECT_TRUE(bundle.watchProcesses(exitTimeout, [&] { return bundle.processes().empty(); }, 4));
    }
};

TEST_P(ReplacedExecutable, KeepsOneMainInstanceOneObserverAndOneCrashFormPerCrash) {
    const auto scenario = bundle.folder() / "scenario.json";
    std::ofstream(scenario) << "{\"alertAnswers\": [\"Do Not Move\"], \"timeline\": [\n"
                            << GetParam().observerSteps << "\n]}\n";
    // Staged first, so that a case can rename it over the executable right after the start.
    bundle.stageNewExecutable();
    app = start("main", scenario.string());
    GetParam().run(*this);
    endAll();
}

INSTANTIATE_TEST_SUITE_P(
    Upgrades, ReplacedExecutable,
    ::testing::Values(
        Upgrade{"WhileThePairRunsThenALaunchByHand", "",
                [](ReplacedExecutable& test) {
                    ASSERT_TRUE(test.waitForThePair()) << test.bundle.stderrOf("main");
                    test.bundle.replaceExecutable();
                    test.launchByHandQuits();
                    test.expectSeen(1, 1, 0);
                }},
        // Before the main instance could join the registry: it joins under the bundle it was
        // launched from, so the launch by hand counts it and leaves its observer alone, and that
        // observer shows the form when it crashes.
        Upgrade{"RightAfterTheStartThenALaunchByHandThenACrash", "",
                [](ReplacedExecutable& test) {
                    test.bundle.replaceExecutable();
                    ASSERT_TRUE(test.waitForThePair()) << test.bundle.stderrOf("main");
                    test.launchByHandQuits();
                    test.crash(test.app->pid(), 1);
                    EXPECT_EQ(test.bundle.stderrOf("main").find("taken up by the main instance"), std::string::npos)
                        << test.bundle.stderrOf("main");
                    test.expectSeen(0, 1, 1);
                }},
        // The form is sent, which relaunches the main instance from the new executable; that one
        // takes up the observer, and its crash shows one more form, which quits.
        Upgrade{"WhileThePairRunsThenACrashARelaunchAndASecondCrash",
                crashForm().press("report").waitFor("crash controls; email unchecked").press("quit").text(),
                [](ReplacedExecutable& test) {
                    ASSERT_TRUE(test.waitForThePair()) << test.bundle.stderrOf("main");
                    test.bundle.replaceExecutable();
                    test.crash(test.app->pid(), 1);
                    const auto relaunch = test.app->waitForLine("[observer] app: launched", startTimeout);
                    ASSERT_TRUE(relaunch) << ::testing::PrintToString(test.app->lines());
                    const pid_t relaunched = pidInTraceLine(*relaunch);
                    // Settled: it names its observer, the one it took up or one it launched.
                    std::optional<platform::RegistryEntry> entry;
                    ASSERT_TRUE(test.bundle.watchProcesses(startTimeout, [&] {
                        test.app->waitForLine("\n", 50ms, test.app->lines().size());
                        entry = registryEntryOf(test.runtimeFolder() / "velmora-processes", relaunched);
                        return entry && entry->role == platform::InstanceRole::main && entry->observer.value_or(0) > 0;
                    }, 3)) << ::testing::PrintToString(test.app->lines());
                    EXPECT_EQ(entry->observer, test.observer);
                    test.expectSeen(1, 1, 1);
                    test.crash(relaunched, 2);
                    EXPECT_TRUE(test.bundle.watchProcesses(exitTimeout, [&] {
                        test.app->waitForLine("\n", 50ms, test.app->lines().size());
                        return test.bundle.processes().empty();
                    })) << ::testing::PrintToString(test.app->lines());
                    test.expectSeen(0, 0, 2);
                }}),
    [](const auto& testCase) { return testCase.param.name; });

} // namespace
} // namespace velmora::e2e

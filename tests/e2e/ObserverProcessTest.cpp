// The application keeps a hidden observer process of its own bundle. Quitting through a
// termination signal ends both: the observer first, then the main instance, with status 0. The
// same signal to the observer ends the observer alone; a main instance that dies unasked (SIGKILL)
// is noticed by the observer, which stays to offer the crash-mode form.
#include "tests/e2e/AppBundleCopy.h"
#include "tests/e2e/AppProcess.h"
#include "tests/e2e/ProcessState.h"
#include "tests/e2e/TraceLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <string>
#include <unistd.h>
#include <optional>
#include <vector>

namespace velmora::e2e {
namespace {

using namespace std::chrono_literals;

class ObserverProcessE2e : public ::testing::Test {
protected:
    std::unique_ptr<AppProcess> start(const std::string& name) {
        return std::make_unique<AppProcess>(
            bundle.executable(), std::vector<std::string>{"--skipApplicationFolderCheck"},
            bundle.environment(),
            bundle.stderrPath(name));
    }


    // The observer has chosen observer mode (it logs to the same standard error): from now on it
    // takes a termination signal as a request to quit and watches the main instance.
    bool waitUntilObserving(const std::string& name) const {
        return waitForStderr(name, "ObserverApp:\twatching the main instance");
    }

    bool waitForStderr(const std::string& name, const std::string& text) const {
        const auto deadline = std::chrono::steady_clock::now() + startTimeout;
        while (bundle.stderrOf(name).find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

    // Kills the main instance once its observer watches it; the observer's pid when it then shows
    // the crash-mode form, none when a step did not come.
    std::optional<pid_t> crashUnderObserver(AppProcess& app) const {
        const auto launched = app.waitForLine("--observerMode, hidden", startTimeout);
        if (!launched || !waitUntilObserving("main")) return std::nullopt;
        app.signal(SIGKILL);
        app.waitForExit(exitTimeout);
        if (!app.waitForLine("showing feedback form (crash mode)", startTimeout)) return std::nullopt;
        return pidInTraceLine(*launched);
    }


    AppBundleCopy bundle{".observer" + std::to_string(::getpid())};
};

TEST_F(ObserverProcessE2e, StartsOneHiddenObserverAndSigtermEndsBoth) {
    auto app = start("main");
    const auto launched = app->waitForLine("--observerMode, hidden", startTimeout);
    ASSERT_TRUE(launched) << ::testing::PrintToString(app->lines());
    ASSERT_TRUE(app->waitForLine(helperEnabled, startTimeout));
    ASSERT_TRUE(waitUntilObserving("main")) << bundle.stderrOf("main");

    // "launched Velmora.app (pid N) --observerMode, hidden"
    const auto open = launched->find("(pid ");
    ASSERT_NE(open, std::string::npos);
    const pid_t observerPid = static_cast<pid_t>(std::stol(launched->substr(open + 5)));

    std::vector<AppBundleCopy::Process> observers;
    for (const auto& process : bundle.processes())
        if (process.pid != app->pid()) observers.push_back(process);
    ASSERT_EQ(observers.size(), 1u);
    EXPECT_EQ(observers.front().pid, observerPid);
    EXPECT_EQ(observers.front().arguments, std::vector<std::string>{"--observerMode"});
    // A session of its own, so signals to the main instance's group never reach it.
    EXPECT_EQ(::getsid(observerPid), observerPid);

    app->signal(SIGTERM);
    EXPECT_EQ(app->waitForExit(exitTimeout), 0) << bundle.stderrOf("main");
    // Both write to the same trace: the observer ended (and was reaped) before the main instance.
    const auto& lines = app->lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("app: terminated") != std::string::npos; }),
              2)
        << ::testing::PrintToString(lines);
    // A requested end is no crash: the observer opened no form.
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("[observer] window: opened") != std::string::npos;
    }));
    EXPECT_TRUE(bundle.processes().empty());
}

TEST_F(ObserverProcessE2e, ATerminationSignalToTheObserverEndsItAlone) {
    auto app = start("main");
    const auto launched = app->waitForLine("--observerMode, hidden", startTimeout);
    ASSERT_TRUE(launched);
    ASSERT_TRUE(waitUntilObserving("main")) << bundle.stderrOf("main");
    const pid_t observerPid = pidInTraceLine(*launched);

    ::kill(observerPid, SIGTERM);
    ASSERT_TRUE(app->waitForLine("[observer] app: terminated", exitTimeout)) << ::testing::PrintToString(app->lines());
    ASSERT_TRUE(waitUntilEnded(observerPid));
    // The main instance runs on without a watchdog. It still counts with the observer it had, so
    // a launch by hand now quits rather than becoming a second main instance.
    auto another = start("another");
    EXPECT_EQ(another->waitForExit(startTimeout), 0) << bundle.stderrOf("another");
    EXPECT_EQ(::kill(app->pid(), 0), 0);
    // Its own quit then ends at once.
    app->signal(SIGTERM);
    EXPECT_EQ(app->waitForExit(exitTimeout), 0) << bundle.stderrOf("main");
    EXPECT_EQ(bundle.stderrOf("main").find("ObserverApp:\tthe main instance"), std::string::npos);
    EXPECT_TRUE(bundle.processes().empty());
}

TEST_F(ObserverProcessE2e, AKilledMainInstanceGetsExactlyOneCrashModeFormAndTheObserverStays) {
    auto app = start("main");
    const auto observer = crashUnderObserver(*app);
    ASSERT_TRUE(observer) << bundle.stderrOf("main") << ::testing::PrintToString(app->lines());
    const pid_t observerPid = *observer;

    // The observer stays for the form; it is the only process of the bundle.
    const auto left = bundle.processes();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.front().pid, observerPid);

    // Its end is the last thing it traces: every form it opened is listed before.
    ::kill(observerPid, SIGTERM);
    ASSERT_TRUE(app->waitForLine("[observer] app: terminated", exitTimeout));
    const auto& lines = app->lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("[observer] window: opened") != std::string::npos &&
                                       line.find("\"Send Feedback\"") != std::string::npos;
                            }),
              1)
        << ::testing::PrintToString(lines);
    EXPECT_TRUE(waitUntilEnded(observerPid));
    EXPECT_TRUE(bundle.processes().empty());
}

// A main instance that dies the moment it has launched its observer (it crashes at every start,
// say), maybe before the observer has even looked: the observer takes that as the crash it is
// there for and offers the form once. It never becomes a main instance itself, so no further
// process is launched.
TEST_F(ObserverProcessE2e, AMainInstanceDyingAsItLaunchesItsObserverGetsOneFormAndNoChain) {
    auto app = start("main");
    const auto launched = app->waitForLine("--observerMode, hidden", startTimeout);
    ASSERT_TRUE(launched) << ::testing::PrintToString(app->lines());
    app->signal(SIGKILL);
    app->waitForExit(exitTimeout);
    const pid_t observerPid = pidInTraceLine(*launched);

    ASSERT_TRUE(app->waitForLine("showing feedback form (crash mode)", startTimeout))
        << bundle.stderrOf("main") << ::testing::PrintToString(app->lines());
    const auto left = bundle.processes();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.front().pid, observerPid);
    const auto& lines = app->lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("--observerMode, hidden") != std::string::npos; }),
              1)
        << ::testing::PrintToString(lines);

    ::kill(observerPid, SIGTERM);
    ASSERT_TRUE(app->waitForLine("[observer] app: terminated", exitTimeout));
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("showing feedback form (crash mode)") != std::string::npos;
                            }),
              1)
        << ::testing::PrintToString(lines);
    EXPECT_TRUE(waitUntilEnded(observerPid));
    EXPECT_TRUE(bundle.processes().empty());
}

// An observer left alone (its main instance killed, the crash-mode form open) is taken up by the
// next main instance launched by hand: one main instance and one observer again, not a second
// observer beside a lingering one.
TEST_F(ObserverProcessE2e, AManualLaunchNextToALoneObserverAdoptsIt) {
    auto app = start("main");
    const auto observer = crashUnderObserver(*app);
    ASSERT_TRUE(observer) << bundle.stderrOf("main") << ::testing::PrintToString(app->lines());
    const pid_t observerPid = *observer;

    auto next = start("next");
    ASSERT_TRUE(next->waitForLine(helperEnabled, startTimeout)) << bundle.stderrOf("next");
    // The observer (writing to the first instance's standard error) now watches the new one.
    const auto takenUp = "ObserverApp:\ttaken up by the main instance (pid " + std::to_string(next->pid()) + ")";
    ASSERT_TRUE(waitForStderr("main", takenUp)) << bundle.stderrOf("main");
    const auto processes = bundle.processes();
    ASSERT_EQ(processes.size(), 2u);
    for (const auto& process : processes) EXPECT_TRUE(process.pid == next->pid() || process.pid == observerPid);
    EXPECT_FALSE(next->waitForLine("--observerMode, hidden", 100ms)) << "launched a second observer";

    // Its quit ends the adopted observer first, as its own: no crash-mode form for a requested end.
    const auto formsBefore = std::count_if(app->lines().begin(), app->lines().end(), [](const std::string& line) {
        return line.find("showing feedback form (crash mode)") != std::string::npos;
    });
    next->signal(SIGTERM);
    EXPECT_EQ(next->waitForExit(exitTimeout), 0) << bundle.stderrOf("next");
    ASSERT_TRUE(waitUntilEnded(observerPid));
    app->waitForLine("[observer] app: terminated", exitTimeout);
    EXPECT_EQ(std::count_if(app->lines().begin(), app->lines().end(),
                            [](const std::string& line) {
                                return line.find("showing feedback form (crash mode)") != std::string::npos;
                            }),
              formsBefore);
    EXPECT_TRUE(bundle.processes().empty());
}

} // namespace
} // namespace velmora::e2e

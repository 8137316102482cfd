// Stopped the way timeout(1), a session manager or a second Ctrl-C stops it: one termination
// signal to the main instance and another to its process group a moment later. Whatever the gap,
// that is a quit: the observer ends with the main instance, no crash form shows, nothing is left
// running. A quit that is stuck is ended by the later signal after a grace, still as a quit.
#include "tests/e2e/AppBundleCopy.h"
#include "tests/e2e/AppProcess.h"
#include "tests/e2e/ProcessState.h"
#include "tests/e2e/TraceLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

namespace velmora::e2e {
namespace {

using namespace std::chrono_literals;

const std::string crashForm = "showing feedback form (crash mode)";

class StopLikeTimeout : public ::testing::Test {
protected:
    std::unique_ptr<AppProcess> start(const std::string& name) {
        return std::make_unique<AppProcess>(bundle.executable(), std::vector<std::string>{"--skipApplicationFolderCheck"},
                                            bundle.environment(), bundle.stderrPath(name), true);
    }

    // The observer's pid once it watches the main instance started as `name`; -1 when it did not come.
    pid_t observerOnceWatching(AppProcess& app, const std::string& name) const {
        const auto launched = app.waitForLine("--observerMode, hidden", startTimeout);
        if (!launched || !app.waitForLine(helperEnabled, startTimeout)) return -1;
        const auto deadline = std::chrono::steady_clock::now() + startTimeout;
        while (bundle.stderrOf(name).find("ObserverApp:\twatching the main instance") == std::string::npos) {
            if (std::chrono::steady_clock::now() >= deadline) return -1;
            std::this_thread::sleep_for(20ms);
        }
        return pidInTraceLine(*launched);
    }


    // Once every process writing the trace has ended: whether any of them ever showed the crash form.
    static bool showedCrashForm(AppProcess& app) {
        // Reads the trace to its end (no writer is left) before looking.
        app.waitForLine(crashForm, 1s);
        const auto& lines = app.lines();
        return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find(crashForm) != std::string::npos || line.find("[observer] window: opened") != std::string::npos;
        });
    }

    // Whether `pid` has taken `signalNumber` off its pending set (as soon as it is sent, unless
    // the process is busy or stopped).
    static bool waitUntilTaken(pid_t pid, int signalNumber) {
        const auto deadline = std::chrono::steady_clock::now() + exitTimeout;
        for (;;) {
            std::ifstream status("/proc/" + std::to_string(pid) + "/status");
            for (std::string line; std::getline(status, line);)
                if (line.rfind("ShdPnd:", 0) == 0 && (std::stoull(line.substr(7), nullptr, 16) & (1ull << (signalNumber - 1))) == 0)
                    return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(1ms);
        }
    }

    // Both signals, as timeout(1) sends them: to the process, then to its group.
    static void stopAsTimeoutDoes(AppProcess& app, std::chrono::milliseconds gap) {
        app.signal(SIGTERM);
        if (gap > 0ms) std::this_thread::sleep_for(gap);
        ::kill(-app.pid(), SIGTERM);
    }

    AppBundleCopy bundle{".timeout" + std::to_string(::getpid())};
};

class StopLikeTimeoutWithGap : public StopLikeTimeout, public ::testing::WithParamInterface<int> {};

TEST_P(StopLikeTimeoutWithGap, EndsBothAsAQuitWithoutACrashForm) {
    const auto gap = std::chrono::milliseconds(GetParam());
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string name = "round" + std::to_string(round);
        auto app = start(name);
        const pid_t observer = observerOnceWatching(*app, name);
        ASSERT_GT(observer, 0) << bundle.stderrOf(name) << ::testing::PrintToString(app->lines());

        stopAsTimeoutDoes(*app, gap);
        EXPECT_EQ(app->waitForExit(exitTimeout), 0) << bundle.stderrOf(name);
        EXPECT_TRUE(waitUntilEnded(observer)) << bundle.stderrOf(name);
        EXPECT_FALSE(showedCrashForm(*app)) << ::testing::PrintToString(app->lines());
        const auto& lines = app->lines();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) { return line.find("app: terminated") != std::string::npos; }),
                  2)
            << ::testing::PrintToString(lines);
        EXPECT_TRUE(bundle.processes().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Gaps, StopLikeTimeoutWithGap, ::testing::Values(0, 5, 100),
                         [](const auto& testCase) { return "Gap" + std::to_string(testCase.param) + "ms"; });

// The observer cannot end (it is stopped), so the main instance's quit waits for it; the second
// signal ends that quit after the grace, and the observer goes first: continued afterwards, it
// is no longer there to take the main instance's end for a crash.
TEST_F(StopLikeTimeout, AStuckQuitEndsAfterTheGraceAndTakesTheObserverWithIt) {
    auto app = start("main");
    const pid_t observer = observerOnceWatching(*app, "main");
    ASSERT_GT(observer, 0) << bundle.stderrOf("main") << ::testing::PrintToString(app->lines());

    ::kill(observer, SIGSTOP);
    // The second signal only once the first was taken: two pending at once would merge into one.
    app->signal(SIGTERM);
    ASSERT_TRUE(waitUntilTaken(app->pid(), SIGTERM));
    ::kill(-app->pid(), SIGTERM);
    app->waitForExit(exitTimeout);
    const bool mainEnded = ::kill(app->pid(), 0) == -1;
    ::kill(observer, SIGCONT);
    EXPECT_TRUE(mainEnded) << bundle.stderrOf("main");
    EXPECT_NE(bundle.stderrOf("main").find("Quitting did not finish within"), std::string::npos) << bundle.stderrOf("main");
    EXPECT_TRUE(waitUntilEnded(observer));
    EXPECT_FALSE(showedCrashForm(*app)) << ::testing::PrintToString(app->lines());
    EXPECT_TRUE(bundle.processes().empty());
}

// The observer's own end: two signals close together end it once, as a quit; the main instance
// runs on and later quits cleanly.
TEST_F(StopLikeTimeout, TwoSignalsToTheObserverEndItAlone) {
    auto app = start("main");
    const pid_t observer = observerOnceWatching(*app, "main");
    ASSERT_GT(observer, 0) << bundle.stderrOf("main") << ::testing::PrintToString(app->lines());

    ::kill(observer, SIGTERM);
    ::kill(observer, SIGINT);
    ASSERT_TRUE(app->waitForLine("[observer] app: terminated", exitTimeout)) << ::testing::PrintToString(app->lines());
    EXPECT_TRUE(waitUntilEnded(observer));
    EXPECT_EQ(::kill(app->pid(), 0), 0);

    stopAsTimeoutDoes(*app, 0ms);
    EXPECT_EQ(app->waitForExit(exitTimeout), 0) << bundle.stderrOf("main");
    EXPECT_FALSE(showedCrashForm(*app)) << ::testing::PrintToString(app->lines());
    EXPECT_TRUE(bundle.processes().empty());
}

} // namespace
} // namespace velmora::e2e

#include "platform/appkit/Application.h"

#include "platform/appkit/TerminationSignals.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/Trace.h"
#include "platform/dispatch/DispatchBackend.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/InMemoryUserDefaultsStore.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/platform/dispatch/Signal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <pthread.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace platform::testing {
namespace {

bool blocksTerminationSignals() {
    sigset_t mask;
    sigemptyset(&mask);
    ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, SIGTERM) == 1 && sigismember(&mask, SIGINT) == 1;
}

// Runs the real main loop (threaded backend): a signal sent to the process once launching
// finished must end the loop through terminate() on the main thread.
class ApplicationSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(ApplicationSignalTest, SignalBecomesTerminateOnTheMainQueue) {
    if (dispatch::isManualBackend()) GTEST_SKIP() << "needs the threaded backend (its own process)";
    Desktop::install(Desktop::makeDefault());
    UserDefaults::setStandard(std::make_shared<UserDefaults>(std::make_shared<InMemoryUserDefaultsStore>()));
    Trace::shared().setSink([](const std::string&) {});

    auto app = Application::shared();
    int status = -1;
    bool onMainThread = false;
    int willTerminate = 0;
    app->setExitHook([&](int code) {
        status = code;
        onMainThread = isMainThread();
    });
    const int signalNumber = GetParam();
    auto launched = NotificationCenter::defaultCenter().addObserver(
        Application::didFinishLaunchingNotification, nullptr, nullptr,
        [signalNumber](const Notification&) { ::kill(::getpid(), signalNumber); });
    auto terminating = NotificationCenter::defaultCenter().addObserver(
        Application::willTerminateNotification, nullptr, nullptr, [&](const Notification&) { ++willTerminate; });

    EXPECT_EQ(app->run(), 0);

    NotificationCenter::defaultCenter().removeObserver(launched);
    NotificationCenter::defaultCenter().removeObserver(terminating);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(onMainThread);
    EXPECT_EQ(willTerminate, 1);
    Trace::shared().setSink(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Signals, ApplicationSignalTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& testCase) { return std::string(testCase.param == SIGTERM ? "SIGTERM" : "SIGINT"); });

// Once installed, no thread but the signal thread takes the signals: the installing thread,
// threads it starts later, and dispatch workers whenever they were started.
TEST(TerminationSignals, AreBlockedInEveryThread) {
    if (dispatch::isManualBackend()) GTEST_SKIP() << "needs the threaded backend (its own process)";
    auto earlier = DispatchQueue::makeSerial("made before");
    installTerminationSignals([](int) {});
    EXPECT_TRUE(blocksTerminationSignals());
    bool inThread = false;
    std::thread([&] { inThread = blocksTerminationSignals(); }).join();
    EXPECT_TRUE(inThread);
    auto later = DispatchQueue::makeSerial("made after");
    for (const auto& queue : {earlier, later}) {
        bool inWorker = false;
        queue->sync([&] { inWorker = blocksTerminationSignals(); });
        EXPECT_TRUE(inWorker) << queue->label();
    }
}

TEST(TerminationSignals, ReinstallingStartsAfreshAndASignalFromAnyThreadArrives) {
    // Signals of one kind sent before the first is taken merge into one, as the kernel does;
    // a signal sent after the callback ran is never lost.
    Signal first;
    Signal second;
    int calls = 0;
    installTerminationSignals([&](int signalNumber) {
        ++calls;
        if (signalNumber == SIGINT) first.raise();
    });
    ::kill(::getpid(), SIGINT);
    ASSERT_TRUE(first.waitFor());
    // Starting afresh: the next signal is a first one again.
    installTerminationSignals([&](int signalNumber) {
        if (signalNumber == SIGTERM) second.raise();
    });
    std::thread([] { ::kill(::getpid(), SIGTERM); }).join();
    EXPECT_TRUE(second.waitFor());
    EXPECT_EQ(calls, 1);
    installTerminationSignals([](int) {});
}

// Whether the process has taken `signalNumber` off its pending set (the signal thread has it).
bool taken(int signalNumber) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("ShdPnd:", 0) != 0) continue;
        const auto pending = std::stoull(line.substr(7), nullptr, 16);
        return (pending & (1ull << (signalNumber - 1))) == 0;
    }
    return false;
}

bool waitUntilTaken(int signalNumber) {
    for (int round = 0; round < 10000; ++round) {
        if (taken(signalNumber)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// timeout(1) sends a second signal to the process group a moment after the first, and so do
// session managers and a second Ctrl-C: the quit the first one started still ends the process.
TEST(TerminationSignals, ASecondSignalDuringAQuitLetsTheQuitEndTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // The quit: it ends the process once the second signal has been taken.
            Signal secondSent;
            installTerminationSignals([&](int) {
                std::thread([&] { ::_exit(secondSent.waitFor() && waitUntilTaken(SIGTERM) ? 0 : 5); }).detach();
            });
            setTerminationEndingHook([] { ::_exit(6); });
            ::kill(::getpid(), SIGINT);
            ::kill(::getpid(), SIGTERM);
            secondSent.raise();
            Signal never;
            never.waitFor();
            std::exit(4);
        },
        ::testing::ExitedWithCode(0), "");
}

// A quit that never finishes is ended by a later signal once the grace has passed since the
// first, and the ending hook (what a quit must not leave undone) runs first. Further signals
// during the grace change nothing.
TEST(TerminationSignals, AStuckQuitEndsAfterTheGraceThroughTheEndingHook) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static constexpr auto grace = std::chrono::milliseconds(200);
            static std::chrono::steady_clock::time_point firstSignal;
            Signal first;
            installTerminationSignals(
                [&](int) {
                    firstSignal = std::chrono::steady_clock::now();
                    first.raise();
                },
                grace);
            setTerminationEndingHook([] {
                const bool afterGrace = std::chrono::steady_clock::now() - firstSignal >= grace;
                std::fputs(afterGrace ? "ending hook ran after the grace\n" : "ending hook ran early\n", stderr);
            });
            ::kill(::getpid(), SIGTERM);
            if (!first.waitFor()) std::exit(3);
            ::kill(::getpid(), SIGTERM);
            ::kill(::getpid(), SIGINT);
            Signal never;
            never.waitFor();
            std::exit(4);
        },
        // By whichever of the later signals was taken first.
        [](int status) { return WIFSIGNALED(status) && (WTERMSIG(status) == SIGTERM || WTERMSIG(status) == SIGINT); },
        "ending hook ran after the grace");
}

} // namespace
} // namespace platform::testing

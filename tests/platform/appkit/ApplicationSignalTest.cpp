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

#include <csignal>
#include <pthread.h>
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

TEST(TerminationSignals, ASecondSignalWhileQuittingEndsTheProcessAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // The callback hands the first signal on, and quitting never gets anywhere.
            Signal first;
            installTerminationSignals([&](int) { first.raise(); });
            ::kill(::getpid(), SIGTERM);
            if (!first.waitFor()) std::exit(3);
            ::kill(::getpid(), SIGTERM);
            Signal never;
            never.waitFor();
            std::exit(4);
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

} // namespace
} // namespace platform::testing

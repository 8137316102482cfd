#include "platform/appkit/Application.h"

#include "platform/desktop/Desktop.h"
#include "platform/desktop/Trace.h"
#include "platform/dispatch/DispatchBackend.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/InMemoryUserDefaultsStore.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <csignal>

namespace platform::testing {
namespace {

// Runs the real main loop (threaded backend): a signal raised once launching finished must end
// the loop through terminate() on the main thread.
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
        Application::didFinishLaunchingNotification, nullptr, nullptr, [signalNumber](const Notification&) { ::raise(signalNumber); });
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

} // namespace
} // namespace platform::testing

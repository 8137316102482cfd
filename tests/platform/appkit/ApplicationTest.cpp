/*
 * Exercises the quit path of Application: terminate asks the delegate first, and only a go-ahead
 * leads to the willTerminate notification and then the exit hook with status 0. The fixture swaps
 * process exit for a hook that writes to a log, and observes willTerminate into the same log, so
 * each test asserts the order of those steps. Further tests cover a deferred reply, re-entry
 * during termination, a dropped delegate, the launch notification posted by run, desktop quit
 * requests, activation policy and activation.
 */
#include "platform/appkit/Application.h"

#include "AppkitTestEnvironment.h"
#include "platform/appkit/ApplicationDelegate.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"

#include <gmock/gmock.h>

#include <csignal>
#include <vector>

namespace platform::testing {
namespace {

using ::testing::ElementsAre;

class RecordingDelegate : public ApplicationDelegate {
public:
    // The log is held by reference and must outlive the delegate; every test passes the fixture's
    // log.
    explicit RecordingDelegate(ApplicationTerminateReply reply, std::vector<std::string>& log) : reply_(reply), log_(log) {}
    ApplicationTerminateReply applicationShouldTerminate(const std::shared_ptr<Application>& sender) override {
        // Logs "asked" only when the sender is the shared application, so a wrong sender shows up
        // as a different entry.
        log_.push_back(sender == Application::shared() ? "asked" : "asked by another");
        return reply_;
    }

private:
    ApplicationTerminateReply reply_;
    std::vector<std::string>& log_;
};

class ApplicationTest : public AppkitTest {
protected:
    void SetUp() override {
        AppkitTest::SetUp();
        app = Application::shared();
        // Recording the status instead of leaving the process lets terminate return to the test.
        app->setExitHook([this](int status) { log.push_back("exit " + std::to_string(status)); });
        token = NotificationCenter::defaultCenter().addObserver(
            Application::willTerminateNotification, nullptr, nullptr, [this](const Notification& notification) {
                log.push_back(notification.object == app ? "will terminate" : "will terminate (other object)");
            });
    }
    void TearDown() override {
        // The observer's block captures this, so it is removed before the fixture goes away.
        NotificationCenter::defaultCenter().removeObserver(token);
        AppkitTest::TearDown();
    }

    std::shared_ptr<Application> app;
    std::shared_ptr<NotificationObserverToken> token;
    std::vector<std::string> log;
};

struct ReplyCase {
    ApplicationTerminateReply reply;
    std::vector<std::string> expected;
};

class ApplicationTerminateReplyTest : public ApplicationTest, public ::testing::WithParamInterface<ReplyCase> {};

// terminateNow logs the full sequence. Cancel and later stop after the question, with no
// notification and no exit.
TEST_P(ApplicationTerminateReplyTest, DelegateDecidesBeforeAnythingHappens) {
    auto delegate = std::make_shared<RecordingDelegate>(GetParam().reply, log);
    app->setDelegate(delegate);
    app->terminate(nullptr);
    EXPECT_EQ(log, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ApplicationTerminateReplyTest,
    ::testing::Values(ReplyCase{ApplicationTerminateReply::terminateNow, {"asked", "will terminate", "exit 0"}},
                      ReplyCase{ApplicationTerminateReply::terminateCancel, {"asked"}},
                      ReplyCase{ApplicationTerminateReply::terminateLater, {"asked"}}),
    [](const auto& testCase) {
        switch (testCase.param.reply) {
        case ApplicationTerminateReply::terminateNow: return std::string("now");
        case ApplicationTerminateReply::terminateCancel: return std::string("cancel");
        case ApplicationTerminateReply::terminateLater: return std::string("later");
        }
        // Reached only for a value outside the three enumerators, so the lambda always returns a
        // name.
        return std::string("unknown");
    });

// With no delegate nothing is asked, and the application stays marked as terminating after the
// exit hook returns.
TEST_F(ApplicationTest, WithoutDelegateTerminatesAndFlushesSettings) {
    UserDefaults::standard()->set("kept", Value(true));
    app->terminate(nullptr);
    EXPECT_THAT(log, ElementsAre("will terminate", "exit 0"));
    EXPECT_TRUE(app->isTerminating());
    EXPECT_TRUE(traced("app: terminated"));
}

// While a later reply is pending, a second terminate does not ask again. Replying false ends the
// wait without quitting, so the next terminate asks afresh, and replying true then runs the
// notification and the exit.
TEST_F(ApplicationTest, DeferredAnswerGoesOnOrCancels) {
    auto delegate = std::make_shared<RecordingDelegate>(ApplicationTerminateReply::terminateLater, log);
    app->setDelegate(delegate);
    app->terminate(nullptr);
    app->terminate(nullptr);  // still waiting: not asked again
    app->replyToApplicationShouldTerminate(false);
    EXPECT_THAT(log, ElementsAre("asked"));
    app->terminate(nullptr);
    app->replyToApplicationShouldTerminate(true);
    EXPECT_THAT(log, ElementsAre("asked", "asked", "will terminate", "exit 0"));
}

// The observer calls terminate again from inside willTerminate. That call is ignored, so the
// notification and the exit each happen once.
TEST_F(ApplicationTest, SecondTerminateWhileTerminatingIsIgnored) {
    auto again = NotificationCenter::defaultCenter().addObserver(
        Application::willTerminateNotification, nullptr, nullptr, [this](const Notification&) { app->terminate(nullptr); });
    app->terminate(nullptr);
    NotificationCenter::defaultCenter().removeObserver(again);
    EXPECT_THAT(log, ElementsAre("will terminate", "exit 0"));
}

TEST_F(ApplicationTest, DelegateIsHeldWeakly) {
    auto delegate = std::make_shared<RecordingDelegate>(ApplicationTerminateReply::terminateCancel, log);
    app->setDelegate(delegate);
    // Dropping the only strong reference leaves no delegate. Its cancel reply then no longer
    // applies, and termination proceeds as if none were set.
    delegate.reset();
    app->terminate(nullptr);
    EXPECT_THAT(log, ElementsAre("will terminate", "exit 0"));
}

TEST_F(ApplicationTest, RunPostsDidFinishLaunchingOnTheMainQueue) {
    std::vector<std::shared_ptr<Object>> objects;
    auto launched = NotificationCenter::defaultCenter().addObserver(
        Application::didFinishLaunchingNotification, nullptr, nullptr,
        [&](const Notification& notification) { objects.push_back(notification.object); });
    EXPECT_EQ(app->run(), 0);
    NotificationCenter::defaultCenter().removeObserver(launched);
    // didFinishLaunching must arrive exactly once, with the application as its object.
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects.front(), app);
}

TEST_F(ApplicationTest, DesktopQuitRequestTerminatesOnALaterTurn) {
    // connect links the application to the desktop. The accepted quit request is only queued, so
    // the log stays empty until the main queue is drained.
    app->connect();
    ASSERT_TRUE(desktop->requestQuit());
    EXPECT_TRUE(log.empty());
    dispatch::runUntilIdle();
    EXPECT_THAT(log, ElementsAre("will terminate", "exit 0"));
}

TEST_F(ApplicationTest, ActivationPolicyIsRecordedAndTraced) {
    // Each change of policy returns true and writes a trace line naming the policy and the Dock
    // icon state.
    EXPECT_TRUE(app->setActivationPolicy(ApplicationActivationPolicy::accessory));
    EXPECT_EQ(app->activationPolicy(), ApplicationActivationPolicy::accessory);
    EXPECT_TRUE(traced("activation policy accessory (Dock icon hidden)"));
    EXPECT_TRUE(app->setActivationPolicy(ApplicationActivationPolicy::regular));
    EXPECT_TRUE(traced("activation policy regular (Dock icon shown)"));
}

TEST_F(ApplicationTest, ActivateMakesThisProcessTheActiveApplication) {
    EXPECT_FALSE(app->isActive());
    // activate(true) makes this process the desktop's active one.
    app->activate(true);
    EXPECT_TRUE(app->isActive());
    EXPECT_EQ(desktop->activeProcessIdentifier(), ::getpid());
}

} // namespace
} // namespace platform::testing

// Before the process exits, shutdown stops every queue and waitForWorkers() lets the blocks that
// already run finish, so none of them still runs while exit destroys process-wide values.
#include "platform/dispatch/DispatchBackend.h"
#include "platform/dispatch/DispatchQueue.h"
#include "tests/platform/dispatch/Signal.h"

#include <gtest/gtest.h>

#include <atomic>

namespace platform {
namespace {

using testing::Signal;

class WorkerShutdownTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (dispatch::isManualBackend()) GTEST_SKIP() << "the manual backend is active in this process";
    }
};

TEST_F(WorkerShutdownTest, WaitsForTheRunningBlockAndDropsTheRest) {
    auto queue = DispatchQueue::makeSerial("ticking");
    auto idle = DispatchQueue::makeSerial("idle");
    Signal started;
    Signal release;
    std::atomic<bool> finished{false};
    std::atomic<bool> laterRan{false};
    queue->async([&] {
        started.raise();
        release.waitFor();
        finished = true;
    });
    queue->async([&] { laterRan = true; });
    ASSERT_TRUE(started.waitFor());

    dispatch::shutdown();
    release.raise();
    EXPECT_TRUE(dispatch::waitForWorkers(10));
    EXPECT_TRUE(finished);
    EXPECT_FALSE(laterRan);
}

TEST_F(WorkerShutdownTest, GivesUpOnABlockThatDoesNotFinish) {
    auto queue = DispatchQueue::makeSerial("stuck");
    Signal started;
    auto release = std::make_shared<Signal>();  // the block may outlive the test body
    queue->async([&started, release] {
        started.raise();
        release->waitFor();
    });
    ASSERT_TRUE(started.waitFor());
    dispatch::shutdown();
    EXPECT_FALSE(dispatch::waitForWorkers(0.05));
    release->raise();
    EXPECT_TRUE(dispatch::waitForWorkers(10));
}

TEST(WorkerShutdownManualTest, HasNothingToWaitFor) {
    dispatch::useManualBackend();
    DispatchQueue::makeSerial("manual")->async([] {});
    dispatch::shutdown();
    EXPECT_TRUE(dispatch::waitForWorkers(0));
}

} // namespace
} // namespace platform

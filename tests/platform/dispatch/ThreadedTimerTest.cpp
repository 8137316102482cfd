// Timer sources on real threads: ticks on the target queue, never overlapping, cancel stops them.
#include "platform/dispatch/DispatchBackend.h"
#include "platform/dispatch/DispatchSourceTimer.h"
#include "tests/platform/dispatch/Signal.h"

#include <gtest/gtest.h>

#include <atomic>

namespace platform {
namespace {

using testing::Signal;

class ThreadedTimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (dispatch::isManualBackend()) GTEST_SKIP() << "the manual backend is active in this process";
    }
};

TEST_F(ThreadedTimerTest, RepeatingTicksRunOnTheTargetQueueOneAtATimeUntilCancelled) {
    auto queue = DispatchQueue::makeSerial("ticks");
    auto timer = DispatchSourceTimer::make(queue);
    std::atomic<int> inFlight{0};
    int ticks = 0;  // touched only on the queue
    bool overlapped = false;
    bool offQueue = false;
    Signal done;
    timer->setEventHandler([&] {
        overlapped = overlapped || inFlight.fetch_add(1) != 0;
        offQueue = offQueue || !queue->isCurrent();
        if (++ticks == 5) {
            timer->cancel();
            done.raise();
        }
        inFlight.fetch_sub(1);
    });
    timer->schedule(DispatchTime::now() + 0.001, 0.002);
    timer->resume();
    ASSERT_TRUE(done.waitFor());

    // A marker queued behind any stray firing: none may tick after the cancel.
    Signal drained;
    queue->asyncAfter(DispatchTime::now() + 0.01, [&] { drained.raise(); });
    ASSERT_TRUE(drained.waitFor());
    int finalTicks = 0;
    queue->sync([&] { finalTicks = ticks; });
    EXPECT_EQ(finalTicks, 5);
    EXPECT_FALSE(overlapped);
    EXPECT_FALSE(offQueue);
    EXPECT_TRUE(timer->isCancelled());
}

} // namespace
} // namespace platform

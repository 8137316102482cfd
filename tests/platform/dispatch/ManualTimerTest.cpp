// Timer sources on the manual backend's virtual clock.
#include "platform/dispatch/DispatchBackend.h"
#include "platform/dispatch/DispatchSourceTimer.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

class ManualTimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dispatch::useManualBackend();
        start = DispatchTime::now();
        timer = DispatchSourceTimer::make(DispatchQueue::makeSerial("timer"));
        timer->setEventHandler([this] { firings.push_back(DispatchTime::now() - start); });
    }

    DispatchTime start;
    std::shared_ptr<DispatchSourceTimer> timer;
    std::vector<double> firings;  // seconds after start
};

TEST_F(ManualTimerTest, RepeatingTimerFiresAtEveryDeadlineWithoutDrift) {
    // 0.1 has no exact binary form: adding the interval tick by tick would drift away from
    // start + k * interval within a few hundred ticks.
    timer->schedule(start + 0.1, 0.1);
    timer->resume();
    for (int step = 0; step < 250; ++step) dispatch::advance(0.4);  // not a multiple of the interval

    std::vector<double> expected;
    const double first = (start + 0.1).seconds;
    for (int k = 0; (first + k * 0.1) <= DispatchTime::now().seconds; ++k) {
        expected.push_back((first + k * 0.1) - start.seconds);
    }
    ASSERT_GE(expected.size(), 999u);
    EXPECT_EQ(firings, expected);
}

TEST_F(ManualTimerTest, OneShotTimerFiresOnceAtItsDeadline) {
    timer->schedule(start + 2, std::nullopt);
    timer->resume();
    dispatch::advance(1.5);
    EXPECT_TRUE(firings.empty());
    dispatch::advance(10);
    EXPECT_EQ(firings, std::vector<double>{2});
}

TEST_F(ManualTimerTest, NothingFiresBeforeResume) {
    timer->schedule(start + 1, 1.0);
    dispatch::advance(3);
    EXPECT_TRUE(firings.empty());
    timer->resume();  // deadlines already passed fire once, then the schedule continues
    dispatch::advance(1);
    EXPECT_EQ(firings, (std::vector<double>{3, 4}));
}

TEST_F(ManualTimerTest, CancelStopsFutureFirings) {
    timer->schedule(start + 1, 1.0);
    timer->resume();
    dispatch::advance(2);
    EXPECT_FALSE(timer->isCancelled());
    timer->cancel();
    EXPECT_TRUE(timer->isCancelled());
    dispatch::advance(5);
    EXPECT_EQ(firings, (std::vector<double>{1, 2}));
}

TEST_F(ManualTimerTest, CancelFromInsideTheHandlerEndsTheTimer) {
    timer->setEventHandler([this] {
        firings.push_back(DispatchTime::now() - start);
        if (firings.size() == 3) timer->cancel();
    });
    timer->schedule(start + 0.5, 0.5);
    timer->resume();
    dispatch::advance(10);
    EXPECT_EQ(firings, (std::vector<double>{0.5, 1.0, 1.5}));
}

TEST_F(ManualTimerTest, DeadlinesMissedByALongHandlerCoalesceIntoOneFiring) {
    timer->setEventHandler([this] {
        firings.push_back(DispatchTime::now() - start);
        if (firings.size() == 1) dispatch::advance(2.5);  // the first tick takes 2.5 s
    });
    timer->schedule(start + 1, 1.0);
    timer->resume();
    dispatch::advance(5);
    // The ticks due at 2 and 3 passed during the first one: one firing stands for both, then
    // the original schedule goes on.
    EXPECT_EQ(firings, (std::vector<double>{1, 3.5, 4, 5}));
}

TEST_F(ManualTimerTest, RescheduleReplacesThePendingDeadline) {
    timer->schedule(start + 1, std::nullopt);
    timer->resume();
    timer->schedule(start + 3, 2.0);
    dispatch::advance(6);
    EXPECT_EQ(firings, (std::vector<double>{3, 5}));
}

TEST_F(ManualTimerTest, ATimerNobodyKeepsStopsFiring) {
    timer->schedule(start + 1, 1.0);
    timer->resume();
    dispatch::advance(1);
    timer.reset();
    dispatch::advance(5);
    EXPECT_EQ(firings, std::vector<double>{1});
}

} // namespace
} // namespace platform

// Deadlines far beyond the clock's range, and NaN, infinite and negative delays, for asyncAfter
// and timer sources on both backends: such work either runs on a later turn ("now") or never,
// and nothing spins, wraps or stops later work from running.
#include "platform/dispatch/DispatchBackend.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSourceTimer.h"
#include "tests/platform/dispatch/Signal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <ostream>

namespace platform {
namespace {

using testing::Signal;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double largest = std::numeric_limits<double>::max();

struct FarDelay {
    const char* name;
    double delay;
    bool runs;  // on a later turn, as if the delay were zero; otherwise never
};

void PrintTo(const FarDelay& c, std::ostream* os) { *os << c.name; }

const auto farDelays = ::testing::Values(
    FarDelay{"TenBillionSeconds", 1e10, false}, FarDelay{"OneE300", 1e300, false},
    FarDelay{"LargestDouble", largest, false}, FarDelay{"Infinity", inf, false},
    FarDelay{"NaN", std::nan(""), false}, FarDelay{"MinusOne", -1, true}, FarDelay{"MinusLargest", -largest, true},
    FarDelay{"MinusInfinity", -inf, true});

std::string caseName(const ::testing::TestParamInfo<FarDelay>& info) { return info.param.name; }

// ---- Manual backend: virtual clock, pumped by the test.

class ManualFarDeadline : public ::testing::TestWithParam<FarDelay> {
protected:
    void SetUp() override { dispatch::useManualBackend(); }
};

TEST_P(ManualFarDeadline, AsyncAfterRunsNowOrNeverAndLaterWorkStillRuns) {
    const double delay = GetParam().delay;
    const int expected = GetParam().runs ? 2 : 0;
    int far = 0;
    int raw = 0;
    int near = 0;
    for (const auto& queue : {DispatchQueue::main(), DispatchQueue::makeSerial("far")}) {
        queue->asyncAfter(DispatchTime::now() + delay, [&] { ++far; });
        // The same deadline given as a raw point on the clock.
        queue->asyncAfter(DispatchTime{DispatchTime::now().seconds + delay}, [&] { ++raw; });
        queue->asyncAfter(DispatchTime::now() + 1, [&] { ++near; });
    }
    EXPECT_EQ(far, 0) << "always a later turn";
    dispatch::runUntilIdle();
    EXPECT_EQ(far, expected);
    EXPECT_EQ(raw, expected);
    EXPECT_EQ(near, 0);
    dispatch::advance(1);
    EXPECT_EQ(near, 2);

    dispatch::advance(delay);
    dispatch::advance(largest);
    EXPECT_EQ(far, expected) << "never means never, however far the clock goes";
    EXPECT_EQ(raw, expected);
    int later = 0;
    DispatchQueue::main()->async([&] { ++later; });
    DispatchQueue::makeSerial("later")->async([&] { ++later; });
    dispatch::runUntilIdle();
    EXPECT_EQ(later, 2);
}

TEST_P(ManualFarDeadline, TimerWithAFarFirstDeadlineNeverFiresAndOthersGoOn) {
    int far = 0;
    int near = 0;
    auto farTimer = DispatchSourceTimer::make(DispatchQueue::makeSerial("far"));
    farTimer->setEventHandler([&] { ++far; });
    farTimer->schedule(DispatchTime::now() + GetParam().delay, 1.0);
    farTimer->resume();
    auto nearTimer = DispatchSourceTimer::make(DispatchQueue::makeSerial("near"));
    nearTimer->setEventHandler([&] { ++near; });
    nearTimer->schedule(DispatchTime::now() + 1, 1.0);
    nearTimer->resume();

    dispatch::advance(3);
    EXPECT_EQ(near, 3);
    // A past first deadline fires at once, then every second of the three.
    EXPECT_EQ(far, GetParam().runs ? 4 : 0);
}

TEST_P(ManualFarDeadline, TimerWithAFarOrOddIntervalFiresOnceAndStops) {
    // A far interval puts the second deadline past the clock's range; NaN, infinite, zero and
    // negative intervals cannot repeat. Either way the timer fires once.
    int firings = 0;
    auto timer = DispatchSourceTimer::make(DispatchQueue::makeSerial("interval"));
    timer->setEventHandler([&] { ++firings; });
    timer->schedule(DispatchTime::now() + 1, GetParam().delay);
    timer->resume();
    dispatch::advance(2);
    EXPECT_EQ(firings, 1);
    dispatch::advance(largest);
    EXPECT_EQ(firings, 1);
}

INSTANTIATE_TEST_SUITE_P(Delays, ManualFarDeadline, farDelays, caseName);

TEST(ManualFarDeadlineEdges, AdvanceSaturatesAtTheEndOfTheClockAndWorkStillRuns) {
    dispatch::useManualBackend();
    dispatch::advance(std::nan(""));
    dispatch::advance(-5);
    EXPECT_EQ(DispatchTime::now().seconds, 0);

    int ticks = 0;
    auto timer = DispatchSourceTimer::make(DispatchQueue::main());
    timer->setEventHandler([&] { ++ticks; });
    // Two deadlines lie in the range (its last second and its very end); the third is past it.
    timer->schedule(DispatchTime{DispatchTime::latestSeconds - 1}, 1.0);
    timer->resume();
    dispatch::advance(inf);
    EXPECT_EQ(DispatchTime::now().seconds, DispatchTime::latestSeconds);
    EXPECT_EQ(ticks, 2);

    dispatch::advance(largest);
    EXPECT_EQ(DispatchTime::now().seconds, DispatchTime::latestSeconds);
    EXPECT_EQ(ticks, 2);
    int later = 0;
    DispatchQueue::main()->async([&] { ++later; });
    DispatchQueue::main()->asyncAfter(DispatchTime::now(), [&] { ++later; });
    dispatch::runUntilIdle();
    EXPECT_EQ(later, 2);
}

TEST(ManualFarDeadlineEdges, TinyIntervalIsRaisedSoTheClockMovesOn) {
    dispatch::useManualBackend();
    int ticks = 0;
    auto timer = DispatchSourceTimer::make(DispatchQueue::main());
    timer->setEventHandler([&] { ++ticks; });
    timer->schedule(DispatchTime::now(), 1e-300);
    timer->resume();
    dispatch::advance(0.001);  // returns: at most one tick per microsecond
    EXPECT_GE(ticks, 1000);
    EXPECT_LE(ticks, 1001);
}

TEST(ManualFarDeadlineEdges, RepeatingTimerLateInTheRangeCatchesUpWithoutLooping) {
    dispatch::useManualBackend();
    std::vector<double> firings;
    auto timer = DispatchSourceTimer::make(DispatchQueue::main());
    timer->setEventHandler([&] { firings.push_back(DispatchTime::now().seconds); });
    // Resumed long after its first deadline, with a small interval: one catch-up firing, then
    // the schedule goes on.
    timer->schedule(DispatchTime{0}, DispatchSourceTimer::minimumInterval);
    dispatch::advance(3.0e9);
    timer->resume();
    dispatch::runUntilIdle();
    ASSERT_EQ(firings.size(), 1u);
    EXPECT_LE(firings[0], 3.0e9);
    EXPECT_GT(firings[0], 3.0e9 - 2 * DispatchSourceTimer::minimumInterval);
    timer->cancel();
}

// ---- Threaded backend: real threads; results awaited with bounded waits, never timed.

class ThreadedFarDeadline : public ::testing::TestWithParam<FarDelay> {
protected:
    void SetUp() override {
        if (dispatch::isManualBackend()) GTEST_SKIP() << "the manual backend is active in this process";
    }
};

TEST_P(ThreadedFarDeadline, SerialQueueStillRunsANearDeadlineQueuedAfterTheFarOne) {
    auto queue = DispatchQueue::makeSerial("far");
    std::atomic<int> far{0};
    Signal near;
    queue->asyncAfter(DispatchTime::now() + GetParam().delay, [&] { ++far; });
    // Queued after the far one, so the worker first sleeps toward the far deadline.
    queue->asyncAfter(DispatchTime::now() + 0.002, [&] { near.raise(); });
    ASSERT_TRUE(near.waitFor());
    int seen = -1;
    queue->sync([&] { seen = far.load(); });  // behind everything due so far
    EXPECT_EQ(seen, GetParam().runs ? 1 : 0);
}

TEST_P(ThreadedFarDeadline, MainLoopGoesOnPastAFarDeadline) {
    std::atomic<int> far{0};
    int near = 0;
    auto main = DispatchQueue::main();
    main->asyncAfter(DispatchTime::now() + GetParam().delay, [&] { ++far; });
    main->asyncAfter(DispatchTime::now() + 0.002, [&] {
        ++near;
        // Another turn after this one, so a "now" far item has had its turn as well.
        DispatchQueue::main()->async([] { dispatch::stopMainLoop(); });
    });
    auto watchdog = DispatchQueue::makeSerial("watchdog");
    bool timedOut = false;
    watchdog->asyncAfter(DispatchTime::now() + 30, [&] {
        timedOut = true;
        dispatch::stopMainLoop();
    });
    dispatch::runMainLoop();
    EXPECT_EQ(near, 1);
    EXPECT_EQ(far.load(), GetParam().runs ? 1 : 0);
    int finished = 0;
    watchdog->sync([&] { finished = timedOut ? 1 : 0; });
    EXPECT_EQ(finished, 0);
    dispatch::shutdown();
}

TEST_P(ThreadedFarDeadline, TimersWithAFarDeadlineOrIntervalLeaveOtherTimersTicking) {
    auto queue = DispatchQueue::makeSerial("timers");
    std::atomic<int> farStart{0};
    std::atomic<int> farInterval{0};
    Signal nearTicked;
    int nearTicks = 0;  // on the queue only

    auto byStart = DispatchSourceTimer::make(queue);
    byStart->setEventHandler([&] { ++farStart; });
    byStart->schedule(DispatchTime::now() + GetParam().delay, 0.001);
    byStart->resume();
    auto byInterval = DispatchSourceTimer::make(queue);
    byInterval->setEventHandler([&] { ++farInterval; });
    byInterval->schedule(DispatchTime::now(), GetParam().delay);
    byInterval->resume();
    auto near = DispatchSourceTimer::make(queue);
    near->setEventHandler([&] {
        if (++nearTicks == 3) nearTicked.raise();
    });
    near->schedule(DispatchTime::now() + 0.001, 0.001);
    near->resume();

    ASSERT_TRUE(nearTicked.waitFor());
    byStart->cancel();
    byInterval->cancel();
    near->cancel();
    int started = -1;
    int intervals = -1;
    queue->sync([&] {
        started = farStart.load();
        intervals = farInterval.load();
    });
    if (GetParam().runs) {
        EXPECT_GE(started, 1);
    } else {
        EXPECT_EQ(started, 0);
    }
    EXPECT_EQ(intervals, 1) << "an interval that cannot repeat gives one firing";
}

INSTANTIATE_TEST_SUITE_P(Delays, ThreadedFarDeadline, farDelays, caseName);

} // namespace
} // namespace platform

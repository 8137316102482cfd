// The manual backend: everything runs on the test thread when pumped, against a virtual clock.
#include "platform/dispatch/DispatchBackend.h"
#include "platform/dispatch/DispatchQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

// Each test switches to the manual backend, so queue work runs only when the test thread pumps it
// with runUntilIdle, advance or runMainLoop.
class ManualDispatchTest : public ::testing::Test {
protected:
    void SetUp() override { dispatch::useManualBackend(); }

    // Needs no lock: items run only on the thread that pumps them, and here that is always the
    // test thread.
    std::vector<std::string> log;
};

TEST_F(ManualDispatchTest, NothingRunsUntilPumpedThenFifoPerQueue) {
    auto serial = DispatchQueue::makeSerial("serial");
    // Posting alternates between the two queues, and the expected log shows items run in overall
    // posting order, not one queue after the other.
    for (const char* name : {"a", "b", "c"}) {
        DispatchQueue::main()->async([this, name] { log.push_back(std::string("main ") + name); });
        serial->async([this, name] { log.push_back(std::string("serial ") + name); });
    }
    // async never runs its work inline; it only queues it.
    EXPECT_TRUE(log.empty());
    dispatch::runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"main a", "serial a", "main b", "serial b", "main c", "serial c"}));
}

TEST_F(ManualDispatchTest, AsyncAfterNowFromInsideAnItemRunsOnALaterTurn) {
    auto main = DispatchQueue::main();
    main->async([&] {
        main->asyncAfter(DispatchTime::now(), [&] { log.push_back("delayed"); });
        main->async([&] { log.push_back("async"); });
        log.push_back("first ends");
    });
    dispatch::runUntilIdle();
    // "delayed" was posted before "async" and its deadline is already due, so it keeps its arrival
    // place among the later turns.
    EXPECT_EQ(log, (std::vector<std::string>{"first ends", "delayed", "async"}));
}

TEST_F(ManualDispatchTest, DeadlinesRunInOrderAndEqualDeadlinesInArrivalOrder) {
    auto main = DispatchQueue::main();
    auto serial = DispatchQueue::makeSerial("serial");
    const DispatchTime start = DispatchTime::now();
    main->asyncAfter(start + 2, [&] { log.push_back("2 first"); });
    serial->asyncAfter(start + 1, [&] { log.push_back("1 first"); });
    main->asyncAfter(start + 2, [&] { log.push_back("2 second"); });
    serial->asyncAfter(start + 2, [&] { log.push_back("2 third"); });
    main->asyncAfter(start + 1, [&] { log.push_back("1 second"); });
    // start - 5 is at or before the current time, so it is due on the very first pump without any
    // advance.
    main->asyncAfter(start + -5.0, [&] { log.push_back("past"); });  // a past deadline counts as now

    dispatch::runUntilIdle();
    // runUntilIdle runs only work that is already due; it never moves the clock, so the +1 and +2
    // items wait.
    EXPECT_EQ(log, std::vector<std::string>{"past"});
    dispatch::advance(1.5);
    // Both +1 deadlines fall inside the 1.5 s step, and they run in arrival order across queues:
    // the serial item was posted first.
    EXPECT_EQ(log, (std::vector<std::string>{"past", "1 first", "1 second"}));
    dispatch::advance(0.5);
    EXPECT_EQ(log, (std::vector<std::string>{"past", "1 first", "1 second", "2 first", "2 second", "2 third"}));
}

TEST_F(ManualDispatchTest, AnItemSeesItsOwnDeadlineAsTheTime) {
    const DispatchTime start = DispatchTime::now();
    std::vector<double> seen;
    for (double delay : {3.0, 0.25, 1.5}) {
        // The delays are posted as 3.0, 0.25 and 1.5, yet they run in deadline order. Inside each
        // item now() returns that item's deadline, not the end of the advance.
        DispatchQueue::main()->asyncAfter(start + delay, [&] { seen.push_back(DispatchTime::now() - start); });
    }
    dispatch::advance(10);
    EXPECT_EQ(seen, (std::vector<double>{0.25, 1.5, 3.0}));
    // When advance returns, the clock sits exactly at the end of the step.
    EXPECT_EQ(DispatchTime::now() - start, 10);
}

TEST_F(ManualDispatchTest, WorkAddedWhileAdvancingRunsWhenItsDeadlineIsReached) {
    auto main = DispatchQueue::main();
    const DispatchTime start = DispatchTime::now();
    main->asyncAfter(start + 1, [&] {
        log.push_back("at 1");
        // Posted at time 1 during advance(3): the +1 item is due at 2, inside the step, and runs;
        // the +5 item, due at 6, stays pending.
        main->asyncAfter(DispatchTime::now() + 1, [&] { log.push_back("at 2"); });
        main->asyncAfter(DispatchTime::now() + 5, [&] { log.push_back("at 6"); });
    });
    dispatch::advance(3);
    EXPECT_EQ(log, (std::vector<std::string>{"at 1", "at 2"}));
}

// sync runs the work at once on the calling thread, with no pump. isCurrent is true for the serial
// queue only while that work runs.
TEST_F(ManualDispatchTest, SyncRunsInlineAndMarksTheQueueCurrent) {
    auto serial = DispatchQueue::makeSerial("serial");
    bool serialCurrent = false;
    bool mainCurrentInside = true;
    serial->sync([&] {
        serialCurrent = serial->isCurrent();
        mainCurrentInside = DispatchQueue::main()->isCurrent();
        log.push_back("sync");
    });
    EXPECT_EQ(log, std::vector<std::string>{"sync"});
    EXPECT_TRUE(serialCurrent);
    EXPECT_FALSE(mainCurrentInside);
    EXPECT_FALSE(serial->isCurrent());
}

TEST_F(ManualDispatchTest, TheTestThreadIsTheMainThreadAndQueuesKnowWhenTheyRun) {
    EXPECT_TRUE(isMainThread());
    bool otherThreadIsMain = true;
    // A thread other than the test thread is not the main thread.
    std::thread([&] { otherThreadIsMain = isMainThread(); }).join();
    EXPECT_FALSE(otherThreadIsMain);

    auto serial = DispatchQueue::makeSerial("serial");
    bool mainCurrent = false;
    bool serialCurrentOnMain = true;
    DispatchQueue::main()->async([&] {
        mainCurrent = DispatchQueue::main()->isCurrent();
        serialCurrentOnMain = serial->isCurrent();
    });
    dispatch::runUntilIdle();
    EXPECT_TRUE(mainCurrent);
    EXPECT_FALSE(serialCurrentOnMain);
}

TEST_F(ManualDispatchTest, WorkPostedFromAnotherThreadWaitsForThePump) {
    // The join makes sure the post is done before the check, so an empty log shows the item waits
    // for the test thread's pump.
    std::thread([&] { DispatchQueue::main()->async([&] { log.push_back("posted"); }); }).join();
    EXPECT_TRUE(log.empty());
    dispatch::runUntilIdle();
    EXPECT_EQ(log, std::vector<std::string>{"posted"});
}

TEST_F(ManualDispatchTest, ItemsOfAReleasedQueueStillRun) {
    auto serial = DispatchQueue::makeSerial("short-lived");
    serial->asyncAfter(DispatchTime::now() + 1, [&] { log.push_back("ran"); });
    // Dropping the test's handle does not drop the item that is already queued.
    serial.reset();
    dispatch::advance(1);
    EXPECT_EQ(log, std::vector<std::string>{"ran"});
}

TEST_F(ManualDispatchTest, RunMainLoopReturnsWhenStoppedOrIdle) {
    auto main = DispatchQueue::main();
    main->async([&] {
        log.push_back("stops");
        dispatch::stopMainLoop();
    });
    main->async([&] { log.push_back("after stop"); });
    // The first call returns after the stopping item and leaves "after stop" queued. The stop does
    // not last: the second call runs that item and returns once idle.
    dispatch::runMainLoop();
    EXPECT_EQ(log, std::vector<std::string>{"stops"});
    dispatch::runMainLoop();
    EXPECT_EQ(log, (std::vector<std::string>{"stops", "after stop"}));
}

} // namespace
} // namespace platform

// The threaded backend: real worker threads, the main queue pumped by runMainLoop() on the test
// thread. Results are awaited with bounded condition-variable waits only.
#include "platform/dispatch/DispatchBackend.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/SyncWaiter.h"
#include "tests/platform/dispatch/Signal.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

using testing::Signal;

// Items run on worker threads and on the main loop, so record and recorded guard log with mutex.
class ThreadedDispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only meaningful in a process of its own (as ctest runs it), before any manual test.
        if (dispatch::isManualBackend()) GTEST_SKIP() << "the manual backend is active in this process";
    }

    // Takes the entry by value and moves it into log while holding the lock.
    void record(std::string entry) {
        std::lock_guard lock(mutex);
        log.push_back(std::move(entry));
    }
    // Returns a copy made under the lock, so tests can compare it while other threads may still
    // record.
    std::vector<std::string> recorded() {
        std::lock_guard lock(mutex);
        return log;
    }

    // Runs the main loop on the test thread; a watchdog stops it if the test never does.
    void runMainLoopWithWatchdog() {
        // The watchdog's item runs on its own queue's worker after 10 s and stops the loop, so a
        // test that never stops fails instead of hanging. It must be queued before runMainLoop,
        // which blocks.
        auto watchdog = DispatchQueue::makeSerial("watchdog");
        watchdog->asyncAfter(DispatchTime::now() + 10, [] { dispatch::stopMainLoop(); });
        dispatch::runMainLoop();
    }

    std::mutex mutex;
    std::vector<std::string> log;
};

TEST_F(ThreadedDispatchTest, SerialQueueRunsItemsOneAtATimeInFifoOrder) {
    auto queue = DispatchQueue::makeSerial("fifo");
    Signal done;
    // These plain variables need no lock only as long as items never overlap, which is exactly
    // what overlapped checks.
    std::vector<int> order;  // touched only by the queue's items
    int running = 0;
    bool overlapped = false;
    for (int i = 0; i < 500; ++i) {
        queue->async([&, i] {
            // ++running != 1 catches a second item entering while one is still running; the ||
            // keeps the first overlap recorded.
            overlapped = overlapped || ++running != 1;
            order.push_back(i);
            --running;
        });
    }
    // Queued last, so in FIFO order it runs after all 500 items.
    queue->async([&] { done.raise(); });
    ASSERT_TRUE(done.waitFor());
    std::vector<int> expected(500);
    for (int i = 0; i < 500; ++i) expected[i] = i;
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(overlapped);
}

TEST_F(ThreadedDispatchTest, ItemsOfTheSameQueueFromSeveralThreadsNeverOverlap) {
    auto queue = DispatchQueue::makeSerial("shared");
    int counter = 0;  // unsynchronised on purpose: the queue is the only guard
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t) {
        posters.emplace_back([&] {
            for (int i = 0; i < 200; ++i) queue->async([&] { ++counter; });
        });
    }
    // The join makes sure all 800 posts are queued, so the sync that follows reads counter after
    // every increment.
    for (auto& poster : posters) poster.join();
    int seen = 0;
    queue->sync([&] { seen = counter; });
    EXPECT_EQ(seen, 800);
}

TEST_F(ThreadedDispatchTest, AsyncAfterRunsOnALaterTurnInDeadlineThenArrivalOrder) {
    auto queue = DispatchQueue::makeSerial("delays");
    Signal done;
    // Every asyncAfter call is made from inside a running item, so none can run before "first
    // ends". Even the deadline of now waits for a later turn, the three 0.02 ties keep arrival
    // order, and done at 0.06 comes after "later" at 0.05.
    queue->async([&] {
        const DispatchTime now = DispatchTime::now();
        queue->asyncAfter(now + 0.05, [&] { record("later"); });
        queue->asyncAfter(now + 0.02, [&] { record("equal 1"); });
        queue->asyncAfter(now, [&] { record("now"); });
        queue->asyncAfter(now + 0.02, [&] { record("equal 2"); });
        queue->asyncAfter(now + 0.02, [&] { record("equal 3"); });
        queue->asyncAfter(now + 0.06, [&] { done.raise(); });
        record("first ends");
    });
    ASSERT_TRUE(done.waitFor());
    EXPECT_EQ(recorded(), (std::vector<std::string>{"first ends", "now", "equal 1", "equal 2", "equal 3", "later"}));
}

TEST_F(ThreadedDispatchTest, SyncFromAnotherThreadWaitsForEarlierWork) {
    auto queue = DispatchQueue::makeSerial("target");
    queue->async([&] { record("async"); });
    bool onQueue = false;
    queue->sync([&] {
        onQueue = queue->isCurrent();
        record("sync");
    });
    // The sync waited for the earlier async; isCurrent is true inside the sync work and false
    // again on the test thread afterward.
    EXPECT_EQ(recorded(), (std::vector<std::string>{"async", "sync"}));
    EXPECT_TRUE(onQueue);
    EXPECT_FALSE(queue->isCurrent());
}

TEST_F(ThreadedDispatchTest, SyncOntoItsOwnQueueRunsInline) {
    auto queue = DispatchQueue::makeSerial("self");
    queue->sync([&] {
        // A nested sync onto the running queue is run inline; "inner" comes before "outer", which
        // shows it did not wait behind the outer item.
        queue->sync([&] { record("inner"); });
        record("outer");
    });
    EXPECT_EQ(recorded(), (std::vector<std::string>{"inner", "outer"}));
}

TEST_F(ThreadedDispatchTest, SyncOntoMainFromTheMainThreadRunsInline) {
    ASSERT_TRUE(isMainThread());  // no main loop yet: the process's initial thread
    bool mainCurrent = false;
    // No main loop is running, so this sync must run inline on the main thread for the test to
    // finish.
    DispatchQueue::main()->sync([&] { mainCurrent = DispatchQueue::main()->isCurrent(); });
    EXPECT_TRUE(mainCurrent);
}

TEST_F(ThreadedDispatchTest, SyncFromAWorkerToMainRunsOnTheMainLoopThread) {
    auto worker = DispatchQueue::makeSerial("worker");
    bool workerIsMain = true;
    bool ranOnMain = false;
    worker->async([&] {
        workerIsMain = isMainThread();
        // The worker blocks here until the main loop, running on the test thread, takes and runs
        // the work. Only after that does it stop the loop.
        DispatchQueue::main()->sync([&] { ranOnMain = isMainThread() && DispatchQueue::main()->isCurrent(); });
        record("sync returned");
        dispatch::stopMainLoop();
    });
    runMainLoopWithWatchdog();
    EXPECT_EQ(recorded(), std::vector<std::string>{"sync returned"});
    EXPECT_FALSE(workerIsMain);
    EXPECT_TRUE(ranOnMain);
}

TEST_F(ThreadedDispatchTest, MainLoopRunsDelayedWorkAndReturnsWhenStopped) {
    auto main = DispatchQueue::main();
    const DispatchTime start = DispatchTime::now();
    // Posted out of order: the 0.03 item goes in before the 0.01 item, but they run by deadline.
    // The +5 item is still pending when the loop stops, so it never logs.
    main->asyncAfter(start + 0.03, [&] {
        record("second");
        dispatch::stopMainLoop();
    });
    main->asyncAfter(start + 0.01, [&] { record("first"); });
    main->asyncAfter(start + 5, [&] { record("dropped"); });
    runMainLoopWithWatchdog();
    EXPECT_EQ(recorded(), (std::vector<std::string>{"first", "second"}));
    // The stopping item ran at or after its deadline, so at least 0.03 s of real time has passed.
    EXPECT_GE(DispatchTime::now() - start, 0.03);
}

TEST_F(ThreadedDispatchTest, ItemsOfAReleasedQueueStillRun) {
    auto queue = DispatchQueue::makeSerial("released");
    Signal done;
    queue->asyncAfter(DispatchTime::now() + 0.01, [&] { done.raise(); });
    // Only the test's handle is dropped; the delayed item still runs on a worker.
    queue.reset();
    EXPECT_TRUE(done.waitFor());
}

TEST_F(ThreadedDispatchTest, ShutdownReleasesABlockedSyncCallerWithoutRunningItsWork) {
    // No main loop runs, so a sync onto main from another thread blocks until shutdown.
    bool ran = false;
    Signal returned;
    std::thread caller([&] {
        // No main loop pumps main, so this call blocks instead of running the work.
        DispatchQueue::main()->sync([&] { ran = true; });
        returned.raise();
    });
    // Returns true once one caller is blocked in sync, so shutdown hits the caller while it is
    // blocked, not before it arrives.
    ASSERT_TRUE(dispatch::SyncWaiter::waitForBlockedCallers(1, 10));
    // Shutdown lets the blocked caller return, and ran stays false because the work is dropped,
    // not run.
    dispatch::shutdown();
    EXPECT_TRUE(returned.waitFor());
    caller.join();
    EXPECT_FALSE(ran);

    // After shutdown nothing blocks any more.
    auto queue = DispatchQueue::makeSerial("after");
    // After shutdown, sync returns without running the work, so ran is still false.
    queue->sync([&] { ran = true; });
    EXPECT_FALSE(ran);
}

TEST_F(ThreadedDispatchTest, ShutdownWaitsForSyncWorkThatIsAlreadyRunning) {
    auto queue = DispatchQueue::makeSerial("busy");
    Signal started;
    Signal release;
    bool finished = false;
    std::thread caller([&] {
        queue->sync([&] {
            started.raise();
            // The work holds here until the test raises release, which it does after calling
            // shutdown. The bounded wait ends it after 10 s either way.
            release.waitFor();
            finished = true;
        });
        // This records whether the caller's sync came back before its running work finished.
        record(finished ? "returned after the work" : "returned early");
    });
    ASSERT_TRUE(started.waitFor());
    dispatch::shutdown();
    release.raise();
    caller.join();
    EXPECT_EQ(recorded(), std::vector<std::string>{"returned after the work"});
}

} // namespace
} // namespace platform

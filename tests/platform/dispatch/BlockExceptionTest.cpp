// An exception that escapes a block goes to the escaped-exception handler, on the thread that ran
// the block, and the queue goes on with its next block.
#include "platform/dispatch/BlockInvocation.h"
#include "platform/dispatch/DispatchBackend.h"
#include "platform/dispatch/DispatchQueue.h"
#include "tests/platform/dispatch/Signal.h"

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {
namespace {

using testing::Signal;

// What the handler saw; the handler is a plain function, so its record is process-wide.
struct Escapes {
    // Guards both vectors, since the handler may run on a worker thread.
    std::mutex mutex;
    std::vector<std::string> messages;
    std::vector<bool> onMainThread;
};
Escapes& escapes() {
    // Allocated with new and never deleted, so the record stays valid even while static objects
    // are destroyed at exit.
    static auto* instance = new Escapes;
    return *instance;
}

// Rethrowing recovers the thrown type: a std::exception gives its what() text, an int 7 gives "int
// 7", and anything else gives "unknown". The thread is noted at the time the handler runs.
void recordEscape(std::exception_ptr exception) {
    std::string message;
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception& caught) {
        message = caught.what();
    } catch (int value) {
        message = "int " + std::to_string(value);
    } catch (...) {
        message = "unknown";
    }
    auto& e = escapes();
    std::lock_guard lock(e.mutex);
    e.messages.push_back(message);
    e.onMainThread.push_back(isMainThread());
}

std::vector<std::string> escapedMessages() {
    auto& e = escapes();
    std::lock_guard lock(e.mutex);
    return e.messages;
}

class BlockExceptionTest : public ::testing::Test {
protected:
    // Each test installs the recording handler and removes it afterwards, so the death test can
    // run without one.
    void SetUp() override { dispatch::setEscapedExceptionHandler(&recordEscape); }
    void TearDown() override { dispatch::setEscapedExceptionHandler(nullptr); }
};

TEST_F(BlockExceptionTest, OnTheManualMainQueueReachesTheHandlerAndTheQueueGoesOn) {
    dispatch::useManualBackend();
    std::vector<int> ran;
    auto main = DispatchQueue::main();
    main->async([] { throw std::runtime_error("main queue"); });
    main->async([&] { ran.push_back(1); });
    main->asyncAfter(DispatchTime::now() + 1, [] { throw 7; });
    main->asyncAfter(DispatchTime::now() + 1, [&] { ran.push_back(2); });

    // Only the two immediate blocks run here. The first throws and the second still runs, while
    // the blocks due one unit later wait for advance(1). There the thrown int is recorded and then
    // 2 is appended.
    dispatch::runUntilIdle();
    EXPECT_EQ(escapedMessages(), std::vector<std::string>{"main queue"});
    dispatch::advance(1);
    EXPECT_EQ(escapedMessages(), (std::vector<std::string>{"main queue", "int 7"}));
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_TRUE(escapes().onMainThread.front());
}

TEST_F(BlockExceptionTest, OnTheManualSerialQueueReachesTheHandler) {
    dispatch::useManualBackend();
    auto queue = DispatchQueue::makeSerial("throwing");
    bool after = false;
    queue->async([] { throw std::logic_error("serial queue"); });
    queue->async([&] { after = true; });
    dispatch::runUntilIdle();
    EXPECT_EQ(escapedMessages(), std::vector<std::string>{"serial queue"});
    EXPECT_TRUE(after);
}

TEST_F(BlockExceptionTest, OnAThreadedSerialQueueReachesTheHandlerOnItsThreadAndTheQueueGoesOn) {
    // Needs the threaded backend, and skips once an earlier test in this process has switched to
    // the manual one.
    if (dispatch::isManualBackend()) GTEST_SKIP() << "the manual backend is active in this process";
    auto queue = DispatchQueue::makeSerial("throwing");
    Signal next;
    queue->async([] { throw std::runtime_error("worker"); });
    // The second block raising the signal shows the serial queue went on after the throw. Because
    // both blocks run in order on one queue, the escape is already recorded when waitFor returns.
    queue->async([&] { next.raise(); });
    ASSERT_TRUE(next.waitFor());
    EXPECT_EQ(escapedMessages(), std::vector<std::string>{"worker"});
    EXPECT_FALSE(escapes().onMainThread.front());
}

TEST_F(BlockExceptionTest, OnTheThreadedMainQueueReachesTheHandlerAndTheLoopGoesOn) {
    if (dispatch::isManualBackend()) GTEST_SKIP() << "the manual backend is active in this process";
    auto main = DispatchQueue::main();
    main->async([] { throw std::runtime_error("main loop"); });
    main->async([] { dispatch::stopMainLoop(); });
    auto watchdog = DispatchQueue::makeSerial("watchdog");
    // Stops the loop after 10 units if the block that stops the main loop never runs, so the test
    // cannot hang.
    watchdog->asyncAfter(DispatchTime::now() + 10, [] { dispatch::stopMainLoop(); });
    dispatch::runMainLoop();
    EXPECT_EQ(escapedMessages(), std::vector<std::string>{"main loop"});
    EXPECT_TRUE(escapes().onMainThread.front());
}

TEST(BlockExceptionDeathTest, WithoutAHandlerTheProcessEnds) {
    // The threadsafe style re-executes the test binary for the child. The empty pattern accepts
    // any output, so only the process ending is checked.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            dispatch::setEscapedExceptionHandler(nullptr);
            dispatch::useManualBackend();
            DispatchQueue::main()->async([] { throw std::runtime_error("nobody listens"); });
            dispatch::runUntilIdle();
        },
        "");
}

} // namespace
} // namespace platform

// Exceptions nobody caught: the installed handler hears of every one that escapes a block on any
// queue, as an Exception; then "NSApplicationCrashOnExceptions" decides between a crash and going on.
#include "platform/foundation/Exception.h"

#include "platform/dispatch/DispatchBackend.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/InMemoryUserDefaultsStore.h"
#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace platform {
namespace {

// Each test gets a fresh in-memory standard UserDefaults and a handler that records the name and
// reason of each exception it hears; TearDown clears both so later tests start without them.
class UncaughtExceptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        UserDefaults::setStandard(std::make_shared<UserDefaults>(std::make_shared<InMemoryUserDefaultsStore>()));
        // The handler can run on a worker queue's thread, so it appends under the mutex and
        // notifies changed for waitForSeen.
        setUncaughtExceptionHandler([this](const Exception& exception) {
            std::lock_guard lock(mutex);
            seen.push_back({exception.name(), exception.reason()});
            changed.notify_all();
        });
    }
    void TearDown() override {
        setUncaughtExceptionHandler(nullptr);
        UserDefaults::setStandard(nullptr);
    }

    struct Seen {
        std::string name;
        std::string reason;
        bool operator==(const Seen&) const = default;
    };
    // Waits up to ten seconds for at least count entries and returns a copy of whatever arrived,
    // so a missing report shows as a short vector in the comparison instead of a hang.
    std::vector<Seen> waitForSeen(std::size_t count) {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(10), [&] { return seen.size() >= count; });
        return seen;
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Seen> seen;
};

TEST_F(UncaughtExceptionTest, TheHandlerSeesEveryKindAsAnException) {
    const struct {
        std::exception_ptr thrown;
        Seen expected;
    } cases[] = {
        {std::make_exception_ptr(Exception("NSInvalidArgumentException", "bad argument")),
         {"NSInvalidArgumentException", "bad argument"}},
        {std::make_exception_ptr(std::runtime_error("broken")), {"runtime_error", "broken"}},
        {std::make_exception_ptr(42), {"UnknownException", "an exception of unknown type"}},
    };
    // A platform Exception keeps its own name and reason, a std::exception is named after its type
    // with what() as the reason, and an int gets fixed unknown-type strings.
    for (const auto& testCase : cases) handleUncaughtException(testCase.thrown, false);
    std::vector<Seen> expected;
    for (const auto& testCase : cases) expected.push_back(testCase.expected);
    EXPECT_EQ(waitForSeen(expected.size()), expected);
}

TEST_F(UncaughtExceptionTest, TheSettingDecidesAndCrashingIsTheDefault) {
    auto defaults = UserDefaults::standard();
    // With no stored setting the default is to crash.
    EXPECT_TRUE(crashesOnExceptions());
    defaults->set("NSApplicationCrashOnExceptions", false);
    EXPECT_FALSE(crashesOnExceptions());
    defaults->set("NSApplicationCrashOnExceptions", "NO");  // no Boolean: the default holds
    EXPECT_TRUE(crashesOnExceptions());
}

TEST_F(UncaughtExceptionTest, OnTheManualMainQueueReachesTheHandlerAndGoesOnWhenCrashingIsOff) {
    // The manual backend runs main-queue blocks only inside runUntilIdle.
    dispatch::useManualBackend();
    UserDefaults::standard()->set("NSApplicationCrashOnExceptions", false);
    bool after = false;
    DispatchQueue::main()->async([] { throw Exception("NSGenericException", "from the main queue"); });
    // This second block runs only if the exception in the first was handled and the queue kept
    // draining, which is what after records.
    DispatchQueue::main()->async([&] { after = true; });
    dispatch::runUntilIdle();
    EXPECT_EQ(waitForSeen(1), (std::vector<Seen>{{"NSGenericException", "from the main queue"}}));
    EXPECT_TRUE(after);
}

TEST_F(UncaughtExceptionTest, OnAThreadedSerialQueueReachesTheHandler) {
    // The serial queue needs the threaded backend, and the skip message says the manual one stays
    // in force once any test in this process has switched to it.
    if (dispatch::isManualBackend()) GTEST_SKIP() << "the manual backend is active in this process";
    UserDefaults::standard()->set("NSApplicationCrashOnExceptions", false);
    auto queue = DispatchQueue::makeSerial("throwing");
    queue->async([] { throw std::out_of_range("from a serial queue"); });
    EXPECT_EQ(waitForSeen(1), (std::vector<Seen>{{"out_of_range", "from a serial queue"}}));
    // The worker reads the setting after the handler ran; let it finish before the settings go.
    queue->sync([] {});
}

TEST_F(UncaughtExceptionTest, CrashingReportsFirstThenEndsTheProcessAbnormally) {
    // The threadsafe style re-executes the test binary for the child, so it starts fresh and sets
    // up its own manual backend and handler.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // No crash setting is stored, so the default applies: the child must die by SIGABRT, and its
    // stderr must show the handler's line before the uncaught-exception message; reaching exit(0)
    // would fail the test.
    EXPECT_EXIT(
        {
            dispatch::useManualBackend();
            setUncaughtExceptionHandler([](const Exception& exception) {
                std::fprintf(stderr, "reported %s\n", exception.reason().c_str());
            });
            DispatchQueue::main()->async([] { throw std::runtime_error("fatal"); });
            dispatch::runUntilIdle();
            std::fprintf(stderr, "went on\n");
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGABRT), "reported fatal\n.*uncaught exception 'runtime_error', reason: 'fatal'");
}

} // namespace
} // namespace platform

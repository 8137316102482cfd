// Loads on real loader threads (threaded dispatch backend), with a blocking fake: a load held
// until the test lets it go, as a name lookup that never answers holds a transfer.
#include "platform/dispatch/DispatchBackend.h"
#include "platform/network/LoaderQueues.h"
#include "tests/support/Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>

namespace platform {
namespace {

using velmora::testing::eventTimeout;
using velmora::testing::eventually;

// Holds every load that waits on it until opened.
class Gate {
public:
    void wait() {
        std::unique_lock lock(mutex_);
        entered_++;
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_; });
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    bool waitUntilEntered(int loads) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, eventTimeout, [&] { return entered_ >= loads; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int entered_ = 0;
    bool open_ = false;
};

bool runsAtOnce() {
    auto ran = std::make_shared<std::promise<void>>();
    auto done = ran->get_future();
    LoaderQueues::async([ran] { ran->set_value(); });
    return done.wait_for(eventTimeout) == std::future_status::ready;
}

TEST(LoaderQueues, ANewLoadStartsWhileEveryEarlierLoadIsBlocked) {
    if (dispatch::isManualBackend()) GTEST_SKIP() << "needs the threaded backend (run this test alone)";
    auto gate = std::make_shared<Gate>();
    constexpr int blocked = 12;  // more than any fixed set of loaders a page's frames could fill
    for (int i = 0; i < blocked; ++i) LoaderQueues::async([gate] { gate->wait(); });
    ASSERT_TRUE(gate->waitUntilEntered(blocked)) << "every blocked load started";

    EXPECT_TRUE(runsAtOnce()) << "a new load ran while the others were held";

    gate->open();
    EXPECT_TRUE(eventually([] { return LoaderQueues::busyLoaders() == 0; }));
    // The burst's loaders do not stay on as idle threads for the rest of the day.
    EXPECT_LE(LoaderQueues::loaders(), LoaderQueues::idleLoadersKept);
}

TEST(LoaderQueues, ACancelledLoadFreesItsLoaderAtOnceWhileItsWorkStillRuns) {
    if (dispatch::isManualBackend()) GTEST_SKIP() << "needs the threaded backend (run this test alone)";
    auto gate = std::make_shared<Gate>();
    const auto cancel = LoaderQueues::async([gate] { gate->wait(); });  // heeds no cancellation
    ASSERT_TRUE(gate->waitUntilEntered(1));
    EXPECT_EQ(LoaderQueues::busyLoaders(), 1u);

    cancel();
    EXPECT_TRUE(eventually([] { return LoaderQueues::busyLoaders() == 0; })) << "the loader waits for a cancelled load";
    // The freed loader takes the next load: no new one is made for it.
    EXPECT_TRUE(runsAtOnce());
    EXPECT_EQ(LoaderQueues::loaders(), 1u);

    gate->open();  // the cancelled load's work ends by itself; its thread is joined then
}

} // namespace
} // namespace platform

// The URL session on real threads (threaded dispatch backend): loads on worker threads, one
// completion per task on the session's own queue while another task is cancelled mid-flight.
// Meant for the ThreadSanitizer build; it passes in every build.
#include "platform/dispatch/DispatchBackend.h"
#include "platform/network/UrlErrorCode.h"
#include "platform/network/UrlSession.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {
namespace {

TEST(UrlSessionThreads, CompletionsRunOnTheSessionQueueAndCancelEndsAHangingLoad) {
    if (dispatch::isManualBackend()) GTEST_SKIP() << "needs the threaded backend (run this test alone)";
    std::mutex gate;
    std::condition_variable released;
    bool release = false;
    bool entered = false;
    httplib::Server server;
    server.Get("/fast", [](const httplib::Request&, httplib::Response& res) { res.set_content("fast", "text/plain"); });
    server.Get("/hang", [&](const httplib::Request&, httplib::Response& res) {
        std::unique_lock lock(gate);
        entered = true;
        released.notify_all();
        released.wait(lock, [&] { return release; });
        res.set_content("late", "text/plain");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serverThread([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::yield();  // stop() only ends a loop that has begun
    const auto base = "http://127.0.0.1:" + std::to_string(port);

    auto session = UrlSession::make();
    auto queue = session->delegateQueue();
    std::mutex mutex;
    std::condition_variable done;
    std::vector<std::string> outcomes;
    std::atomic<bool> offQueue{false};
    const auto record = [&](std::string what) {
        if (!queue->isCurrent()) offQueue = true;
        std::lock_guard lock(mutex);
        outcomes.push_back(std::move(what));
        done.notify_all();
    };
    constexpr int fastLoads = 8;
    for (int i = 0; i < fastLoads; ++i)
        session->dataTask(UrlRequest(Url::parse(base + "/fast")), [&](auto data, auto, auto error) {
                   record(error ? "error" : *data);
               })->resume();
    auto hanging = session->dataTask(UrlRequest(Url::parse(base + "/hang")), [&](auto, auto, auto error) {
        record(error ? "error " + std::to_string(error->code()) : "data");
    });
    hanging->resume();
    {
        // Cancel while the transfer is under way: the server holds the request.
        std::unique_lock lock(gate);
        ASSERT_TRUE(released.wait_for(lock, std::chrono::seconds(30), [&] { return entered; }));
    }
    hanging->cancel();
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(done.wait_for(lock, std::chrono::seconds(30), [&] { return outcomes.size() == fastLoads + 1; }));
    }
    {
        std::lock_guard lock(gate);
        release = true;
    }
    released.notify_all();
    server.stop();
    serverThread.join();

    std::lock_guard lock(mutex);
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), "fast"), fastLoads);
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), "error -999"), 1);
    EXPECT_FALSE(offQueue.load());
    dispatch::shutdown();
}

} // namespace
} // namespace platform

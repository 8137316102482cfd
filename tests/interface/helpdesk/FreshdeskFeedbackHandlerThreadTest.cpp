// The helpdesk client on real threads (threaded dispatch backend): posts from several threads at
// once each complete once, and a cancel while the server holds the request ends it with one
// cancelled completion. Meant for the ThreadSanitizer build; it passes in every build.
#include "HelpdeskServer.h"

#include "framework/interface/helpdesk/FreshdeskFeedbackHandler.h"
#include "framework/interface/helpdesk/FreshdeskFeedbackTicket.h"
#include "platform/dispatch/DispatchBackend.h"
#include "platform/network/UrlErrorCode.h"
#include "platform/network/UrlSession.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>

namespace velmora {
namespace {

using TicketResult = Result<std::shared_ptr<FeedbackTicketResultProtocol>>;

// Completions by post number, guarded; the test waits for a count without sleeping.
class Completions {
public:
    // Stores an error's code, or 1 for success, under the post number, so a second completion for
    // one post shows up as a longer vector. Notifying under the lock wakes waitForPosts to check
    // again.
    void add(int post, const TicketResult& result) {
        std::lock_guard lock(mutex_);
        byPost_[post].push_back(result.isError() ? result.errorValue()->code() : 1);
        changed_.notify_all();
    }
    // Counts distinct posts, not completions, so it is true once every post has completed at least
    // once. The 60-second bound turns a lost completion into a failure instead of a hang.
    bool waitForPosts(std::size_t posts) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return byPost_.size() >= posts; });
    }
    // Returns a copy, so the caller reads it without holding the lock.
    std::map<int, std::vector<std::int64_t>> byPost() const {
        std::lock_guard lock(mutex_);
        return byPost_;
    }

private:
    // mutable so that the const byPost can still lock it.
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<int, std::vector<std::int64_t>> byPost_;
};

// Crash-initiated with no application, so every post sends the same body.
FreshdeskFeedbackTicket ticket() {
    return FreshdeskFeedbackTicket("Body", "Subject", "user@example.com",
                                   ApplicationDetails(std::nullopt, FeedbackMode::crashInitiated));
}

TEST(FreshdeskFeedbackHandlerThreads, ConcurrentPostsEachCompleteOnce) {
    if (platform::dispatch::isManualBackend()) GTEST_SKIP() << "needs the threaded backend (run this test alone)";
    testing::HelpdeskServer server;
    FreshdeskFeedbackHandler client(std::make_shared<const JsonEncoder>(),
                                    HelpdeskSettings{server.origin(), "abcdefghijklmnopqrs"},
                                    platform::UrlSession::make());
    Completions completions;
    constexpr int threads = 4, postsPerThread = 4;
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t) {
        // Post numbers are t * 4 + i, so the 16 numbers 0 to 15 are all distinct; thread 2's
        // fourth post is 11.
        posters.emplace_back([&, t] {
            for (int i = 0; i < postsPerThread; ++i) {
                const int number = t * postsPerThread + i;
                client.post(ticket(), [&completions, number](TicketResult result) { completions.add(number, result); });
            }
        });
    }
    // Joining only ends the posting; completions can still be pending, hence the wait.
    for (auto& poster : posters) poster.join();
    ASSERT_TRUE(completions.waitForPosts(threads * postsPerThread));

    for (const auto& [number, outcomes] : completions.byPost()) {
        // Each post must have exactly one entry, and it must be the success marker 1.
        EXPECT_EQ(outcomes, std::vector<std::int64_t>{1}) << "post " << number;
    }
    // One request per post reached the server: 16 in all.
    EXPECT_EQ(server.received().size(), std::size_t(threads * postsPerThread));
}

TEST(FreshdeskFeedbackHandlerThreads, CancelWhileTheServerHoldsTheRequestCompletesOnce) {
    if (platform::dispatch::isManualBackend()) GTEST_SKIP() << "needs the threaded backend (run this test alone)";
    std::mutex gate;
    std::condition_variable changed;
    bool entered = false, release = false;
    httplib::Server server;
    // The handler blocks the server thread until release, so the request is known to be in flight
    // when cancel is called.
    server.Post("/api/v2/tickets", [&](const httplib::Request&, httplib::Response& res) {
        std::unique_lock lock(gate);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
        res.status = 201;
    });
    // Binding first gives the port before the serve loop starts on its own thread.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serverThread([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::yield();

    FreshdeskFeedbackHandler client(std::make_shared<const JsonEncoder>(),
                                    HelpdeskSettings{"http://127.0.0.1:" + std::to_string(port), "abcdefghijklmnopqrs"},
                                    platform::UrlSession::make());
    Completions completions;
    auto request = client.post(ticket(), [&](TicketResult result) { completions.add(0, result); });
    {
        std::unique_lock lock(gate);
        // Waits until the server holds the request; only then is cancel called.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return entered; }));
    }
    request->cancel();
    // The cancelled completion must arrive while the server still holds the request, not after its
    // reply.
    ASSERT_TRUE(completions.waitForPosts(1));
    {
        std::lock_guard lock(gate);
        // Setting release under the gate lock keeps the waiting handler from missing the wake-up.
        release = true;
    }
    changed.notify_all();
    // The handler must be released first, or it would block stop and the join.
    server.stop();
    serverThread.join();
    // A cancel after completion and after the server has stopped must not add an entry.
    request->cancel();

    // Post 0 has exactly one entry, the cancelled code; a late 201 would have added a 1.
    EXPECT_EQ(completions.byPost().at(0), std::vector<std::int64_t>{platform::UrlErrorCode::cancelled});
}

} // namespace
} // namespace velmora

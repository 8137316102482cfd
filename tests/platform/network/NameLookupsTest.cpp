// The process's name lookups against a name server of the test that reads every query and answers
// none: the bound holds, lookups past it wait without a thread or a socket, a share stays free for
// the reserved lookups, and cancelling gives a place back at once with its socket closed.
#include "platform/network/NameLookups.h"
#include "tests/support/Eventually.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

using velmora::testing::eventually;

class SwallowingNameServer {
public:
    SwallowingNameServer() {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in bound{};
        bound.sin_family = AF_INET;
        bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&bound), sizeof bound);
        socklen_t length = sizeof bound;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &length);
        port_ = ntohs(bound.sin_port);
        thread_ = std::thread([this] {
            char datagram[1500];
            while (!stop_) {
                pollfd ready{fd_, POLLIN, 0};
                if (::poll(&ready, 1, 50) > 0 && ::recv(fd_, datagram, sizeof datagram, MSG_DONTWAIT) > 0) ++queries_;
            }
        });
    }
    ~SwallowingNameServer() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    std::string servers() const { return "127.0.0.1:" + std::to_string(port_); }
    int queries() const { return queries_.load(); }

private:
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> queries_{0};
    std::thread thread_;
};

std::size_t entriesIn(const char* folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
}
std::size_t threadsNow() { return entriesIn("/proc/self/task"); }
std::size_t openFilesNow() { return entriesIn("/proc/self/fd"); }

using Share = NameLookups::Share;

class NameLookupsTest : public ::testing::Test {
protected:
    static constexpr NameLookups::Limits limits{8, 2};

    NameLookups::Cancel start(const std::string& name, Share share = Share::ordinary) {
        return lookups.lookup(name, share, [this](NameLookups::Answer) { ++answers; });
    }

    SwallowingNameServer server;
    std::atomic<int> answers{0};  // before the lookups: destroying them answers those still waiting
    NameLookups lookups{limits, server.servers()};
};

TEST_F(NameLookupsTest, TheBoundHoldsAndLookupsPastItWaitWithoutAThreadOrASocket) {
    std::vector<NameLookups::Cancel> cancels;
    const auto ordinaryPlaces = limits.inFlight - limits.reserved;
    for (std::size_t i = 0; i < ordinaryPlaces; ++i) cancels.push_back(start("frame" + std::to_string(i) + ".dead.test"));
    // Each lookup asks for IPv4 and IPv6 addresses: once both questions of every lookup came, all
    // have their sockets.
    ASSERT_TRUE(eventually([&] { return server.queries() >= static_cast<int>(2 * ordinaryPlaces); }));
    const auto threads = threadsNow();
    const auto files = openFilesNow();

    for (int i = 0; i < 200; ++i) cancels.push_back(start("waiting" + std::to_string(i) + ".dead.test"));
    EXPECT_EQ(lookups.running(), ordinaryPlaces);
    EXPECT_EQ(lookups.waiting(), 200u);
    EXPECT_EQ(threadsNow(), threads) << "a lookup waiting its turn has no thread";
    EXPECT_EQ(openFilesNow(), files) << "nor a socket";
    EXPECT_EQ(answers.load(), 0);

    // The places kept for the reserved share are still free, and only those.
    cancels.push_back(start("poll.dead.test", Share::reserved));
    cancels.push_back(start("feed.dead.test", Share::reserved));
    cancels.push_back(start("third.dead.test", Share::reserved));
    EXPECT_EQ(lookups.running(), limits.inFlight);
    EXPECT_EQ(lookups.waiting(), 201u);
    EXPECT_TRUE(eventually([&] { return server.queries() >= static_cast<int>(2 * limits.inFlight); }))
        << "the reserved lookups asked the name server";
}

TEST_F(NameLookupsTest, ReservedLookupsGoFirstWhenAPlaceFrees) {
    std::vector<NameLookups::Cancel> running;
    for (std::size_t i = 0; i < limits.inFlight; ++i)
        running.push_back(start("held" + std::to_string(i) + ".dead.test", i < 6 ? Share::ordinary : Share::reserved));
    auto frame = start("frame.dead.test");
    auto page = start("page.dead.test", Share::reserved);
    EXPECT_EQ(lookups.waiting(), 2u);
    running.front()();  // a frame's place frees
    EXPECT_TRUE(eventually([&] { return lookups.waiting() == 1u; }));
    EXPECT_EQ(lookups.running(), limits.inFlight) << "the reserved lookup took the place, not the frame";
    page();
    EXPECT_TRUE(eventually([&] { return lookups.running() == limits.inFlight - 1; }))
        << "the frame cannot take a reserved place";
    EXPECT_EQ(lookups.waiting(), 1u);
    frame();
}

TEST_F(NameLookupsTest, CancellingAbandonsARunningLookupAtOnceAndClosesItsSocket) {
    const auto files = openFilesNow();
    std::vector<NameLookups::Cancel> cancels;
    for (int i = 0; i < 6; ++i) cancels.push_back(start("running" + std::to_string(i) + ".dead.test"));
    auto waiting = start("next.dead.test");
    ASSERT_TRUE(eventually([&] { return server.queries() >= 6; }));
    EXPECT_GT(openFilesNow(), files);

    for (auto& cancel : cancels) cancel();
    cancels.front()();  // again: nothing more happens
    EXPECT_TRUE(eventually([&] { return lookups.running() == 1u && lookups.waiting() == 0u; }))
        << "the waiting lookup took a freed place";
    waiting();
    EXPECT_TRUE(eventually([&] { return lookups.running() == 0u && openFilesNow() == files; }))
        << "every abandoned lookup closed its sockets";
    EXPECT_EQ(answers.load(), 0) << "an abandoned lookup gives no answer";

    // A wait that is cancelled abandons its lookup too.
    std::atomic<bool> cancelled{false};
    std::thread canceller([&] {
        eventually([&] { return lookups.running() == 1u; });
        cancelled = true;
    });
    EXPECT_FALSE(lookups.lookupAndWait("waited.dead.test", Share::ordinary, [&] { return cancelled.load(); }, 60));
    canceller.join();
    EXPECT_TRUE(eventually([&] { return lookups.running() == 0u; }));
}

TEST_F(NameLookupsTest, ALookupThatMustNotQueueFailsAtOnceWhenItsShareHasNoPlaceFree) {
    std::vector<std::string> failures;
    auto startNow = [&](const std::string& name, Share share) {
        return lookups.lookup(name, share, [&](NameLookups::Answer answer) {
            EXPECT_TRUE(answer.addresses.empty());
            failures.push_back(answer.failure);
        }, NameLookups::Start::onlyIfPlaceFree);
    };
    std::vector<NameLookups::Cancel> cancels;
    const auto ordinaryPlaces = limits.inFlight - limits.reserved;
    for (std::size_t i = 0; i < ordinaryPlaces; ++i)
        cancels.push_back(startNow("frame" + std::to_string(i) + ".dead.test", Share::ordinary));
    EXPECT_TRUE(failures.empty()) << "a free place starts the lookup as usual";
    EXPECT_EQ(lookups.running(), ordinaryPlaces);

    // The ordinary places are taken; the reserved ones are not for it.
    cancels.push_back(startNow("redirect.dead.test", Share::ordinary));
    EXPECT_EQ(failures, std::vector<std::string>{NameLookups::allTakenFailure});
    EXPECT_EQ(lookups.waiting(), 0u) << "nothing was queued";
    EXPECT_EQ(lookups.running(), ordinaryPlaces);

    // Behind a lookup already in line there is no place either, even as one frees.
    cancels.push_back(start("queued.dead.test"));
    cancels.front()();
    cancels.push_back(startNow("late.dead.test", Share::ordinary));
    EXPECT_EQ(failures.size(), 2u);
    EXPECT_TRUE(eventually([&] { return lookups.waiting() == 0u; })) << "the lookup in line took the freed place";

    // A reserved lookup still finds its share's places, and fails once those are taken too.
    for (std::size_t i = 0; i < limits.reserved; ++i)
        cancels.push_back(startNow("poll" + std::to_string(i) + ".dead.test", Share::reserved));
    EXPECT_EQ(failures.size(), 2u);
    EXPECT_EQ(lookups.running(), limits.inFlight);
    cancels.push_back(startNow("feed.dead.test", Share::reserved));
    EXPECT_EQ(failures.size(), 3u);
    EXPECT_EQ(failures.back(), NameLookups::allTakenFailure);
    for (auto& cancel : cancels) cancel();
    EXPECT_TRUE(eventually([&] { return lookups.running() == 0u; }));

    // A wait refused a place gives that answer at once.
    for (std::size_t i = 0; i < ordinaryPlaces; ++i) cancels.push_back(start("held" + std::to_string(i) + ".dead.test"));
    const auto refused = lookups.lookupAndWait("redirect.dead.test", Share::ordinary, {}, 60,
                                               NameLookups::Start::onlyIfPlaceFree);
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->addresses.empty());
    EXPECT_EQ(refused->failure, NameLookups::allTakenFailure);
    for (auto& cancel : cancels) cancel();
}

TEST_F(NameLookupsTest, StoppingAnswersEveryLookupStillQueuedOrRunningOnce) {
    std::optional<NameLookups> stopped(std::in_place, limits, server.servers());
    std::vector<std::string> failures;
    std::vector<NameLookups::Cancel> cancels;
    for (int i = 0; i < 10; ++i)  // six of them running, four in line
        cancels.push_back(stopped->lookup("frame" + std::to_string(i) + ".dead.test", Share::ordinary,
                                          [&](NameLookups::Answer answer) {
                                              EXPECT_TRUE(answer.addresses.empty());
                                              failures.push_back(answer.failure);
                                          }));
    ASSERT_EQ(stopped->running(), 6u);
    ASSERT_EQ(stopped->waiting(), 4u);
    cancels[0]();  // a running lookup and a queued one that were abandoned want no answer
    cancels[9]();
    stopped.reset();
    EXPECT_EQ(failures, std::vector<std::string>(8, "name lookups have stopped"));
    for (auto& cancel : cancels) cancel();  // harmless once stopped
    EXPECT_EQ(failures.size(), 8u);
}

TEST_F(NameLookupsTest, TheHostsFileAnswersBeforeAnyNameServer) {
    // /etc/hosts names localhost on every system this runs on; the name server would never answer.
    const auto answer = lookups.lookupAndWait("localhost", Share::ordinary, {}, 30);
    ASSERT_TRUE(answer);
    ASSERT_FALSE(answer->addresses.empty()) << answer->failure;
    for (const auto& address : answer->addresses) EXPECT_TRUE(ThisComputer::isLoopback(address));
}

} // namespace
} // namespace platform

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
    NameLookups lookups{limits, server.servers()};
    std::atomic<int> answers{0};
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

TEST_F(NameLookupsTest, TheHostsFileAnswersBeforeAnyNameServer) {
    // /etc/hosts names localhost on every system this runs on; the name server would never answer.
    const auto answer = lookups.lookupAndWait("localhost", Share::ordinary, {}, 30);
    ASSERT_TRUE(answer);
    ASSERT_FALSE(answer->addresses.empty()) << answer->failure;
    for (const auto& address : answer->addresses) EXPECT_TRUE(ThisComputer::isLoopback(address));
}

} // namespace
} // namespace platform

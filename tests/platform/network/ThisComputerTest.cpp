// "This computer" is decided on the address: every way of writing a loopback or unspecified
// address names it, and a load that may not reach this computer connects to none of its
// addresses, whatever name it goes through.
#include "platform/network/UrlErrorCode.h"
#include "platform/network/UrlLoader.h"
#include "tests/support/ConnectionCountingListener.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace platform {
namespace {

using velmora::testing::ConnectionCountingListener;

TEST(ThisComputer, EveryWayOfWritingItsAddressNamesIt) {
    struct Case {
        const char* host;
        bool thisComputer;
    };
    const Case cases[] = {
        {"localhost", true},
        {"LocalHost", true},
        {"localhost.", true},
        {"app.localhost", true},
        {"127.0.0.1", true},
        {"127.255.255.254", true},
        {"127.0.0.1.", true},
        // Short, decimal, hex and octal forms, as the resolver reads a numeric host.
        {"127.1", true},
        {"127.0.1", true},
        {"2130706433", true},
        {"0x7f000001", true},
        {"0X7F.1", true},
        {"0x7f.0.0.0x1", true},
        {"017700000001", true},
        {"0177.0.0.01", true},
        {"127%2E0%2E0%2E1", true},
        {"0.0.0.0", true},
        {"0", true},
        {"0x0", true},
        // IPv6: loopback, unspecified, IPv4 loopback mapped into IPv6, in brackets or not.
        {"::1", true},
        {"[::1]", true},
        {"0:0:0:0:0:0:0:1", true},
        {"0000:0000:0000:0000:0000:0000:0000:0001", true},
        {"::1%25lo", true},
        {"::", true},
        {"[::]", true},
        {"::ffff:127.0.0.1", true},
        {"[::FFFF:7F00:1]", true},
        {"::ffff:127.1.2.3", true},
        {"::ffff:0.0.0.0", true},
        // Other computers, and names that merely look like this one.
        {"example.com", false},
        {"10.0.0.1", false},
        {"128.0.0.1", false},
        {"126.255.255.255", false},
        {"0x80000001", false},
        {"2164260865", false},  // 129.0.0.1
        {"127.0.0.1.example.com", false},
        {"localhost.example", false},
        {"notlocalhost", false},
        {"1.127.0.0.1", false},
        {"127.256.0.1", false},
        {"4294967296", false},
        {"08.0.0.1", false},
        {"127..1", false},
        {"::2", false},
        {"::0.1.2.3", false},
        {"::127.0.0.1", true},
        {"::ffff:10.0.0.1", false},
        {"2001:db8::1", false},
        {"fe80::1%25lo", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(UrlLoader::isLoopbackHost(c.host), c.thisComputer) << c.host;
}

// Loads on a thread of its own: the loader blocks.
UrlLoadResult loadElsewhere(const UrlRequest& request) {
    UrlLoadResult result;
    std::thread([&] { result = UrlLoader::load(request); }).join();
    return result;
}

TEST(ThisComputer, ALoadThatMayNotReachItConnectsToNoneOfItsAddresses) {
    ConnectionCountingListener listener;
    const std::string port = std::to_string(listener.port());
    for (const std::string host : {"127.0.0.1", "localhost", "127.1", "2130706433", "0.0.0.0", "[::ffff:127.0.0.1]"}) {
        UrlRequest request(Url::parse("http://" + host + ":" + port + "/admin"));
        request.mayReachThisComputer = false;
        request.timeoutInterval = 10;
        const auto result = loadElsewhere(request);
        ASSERT_TRUE(result.error) << host;
        EXPECT_EQ(result.error->code(), UrlErrorCode::cannotConnectToHost) << host;
        EXPECT_FALSE(result.response) << host;
        EXPECT_EQ(listener.connections(), 0) << host;
    }

    // The same load that may reach this computer does connect (the listener never answers).
    UrlRequest allowed(Url::parse("http://127.0.0.1:" + port + "/admin"));
    allowed.timeoutInterval = 0.5;
    const auto result = loadElsewhere(allowed);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code(), UrlErrorCode::timedOut);
    EXPECT_EQ(listener.connections(), 1);
}

} // namespace
} // namespace platform

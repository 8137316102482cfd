// "This computer" is decided on the address: every way of writing a loopback or unspecified
// address names it, and a load that may not reach this computer connects to none of its
// addresses, whatever name it goes through.
#include "platform/network/ThisComputer.h"
#include "platform/network/UrlErrorCode.h"
#include "platform/network/UrlLoader.h"
#include "tests/support/ConnectionCountingListener.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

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

// The addresses of its interfaces are this computer too, in every spelling the resolver reads;
// other addresses of the same networks are not.
TEST(ThisComputer, EveryAddressOfItsInterfacesNamesIt) {
    const std::vector<ThisComputer::Address> interfaces = {*ThisComputer::addressOf("192.0.2.2"),
                                                           *ThisComputer::addressOf("fd00::2"),
                                                           *ThisComputer::addressOf("fe80::fc:ff:fe00:1")};
    struct Case {
        const char* host;
        bool thisComputer;
    };
    const Case cases[] = {
        {"192.0.2.2", true},
        {"192.0.2.2.", true},
        {"3221225986", true},  // decimal
        {"0xc0000202", true},
        {"0300.0.02.02", true},
        {"192.0.514", true},
        {"192%2E0%2E2%2E2", true},
        {"[fd00::2]", true},
        {"FD00:0:0:0:0:0:0:2", true},
        {"[::ffff:192.0.2.2]", true},
        {"[::ffff:c000:202]", true},
        {"fe80::fc:ff:fe00:1%25eth0", true},
        {"localhost", true},  // loopback stays this computer
        {"127.0.0.1", true},
        {"192.0.2.3", false},
        {"192.0.2.2.example.com", false},
        {"fd00::3", false},
        {"::192.0.2.2", false},
        {"example.com", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ThisComputer::isOwnHost(c.host, interfaces), c.thisComputer) << c.host;
    // Without those interfaces, the same addresses are other computers.
    EXPECT_FALSE(ThisComputer::isOwnHost("192.0.2.2", {}));
    EXPECT_FALSE(UrlLoader::isLoopbackHost("192.0.2.2"));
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

    // The addresses of this machine's own interfaces, as they are now, in the forms a frame may use.
    for (const auto& address : ThisComputer::interfaceAddresses()) {
        if (ThisComputer::isLoopback(address)) continue;
        const bool v4 = std::all_of(address.begin(), address.begin() + 10, [](std::uint8_t b) { return b == 0; });
        std::vector<std::string> hosts;
        if (v4) {
            const std::uint32_t number = (std::uint32_t{address[12]} << 24) | (std::uint32_t{address[13]} << 16) |
                                         (std::uint32_t{address[14]} << 8) | address[15];
            char dotted[INET_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET, address.data() + 12, dotted, sizeof dotted);
            hosts = {dotted, std::to_string(number)};
        } else if (address[0] != 0xfe || (address[1] & 0xc0) != 0x80) {  // link-local needs a zone: left out
            char text[INET6_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET6, address.data(), text, sizeof text);
            hosts = {"[" + std::string(text) + "]"};
        }
        for (const auto& host : hosts) {
            UrlRequest request(Url::parse("https://" + host + ":" + port + "/admin"));  // plain http stops earlier
            ASSERT_TRUE(request.url) << host;
            request.mayReachThisComputer = false;
            request.timeoutInterval = 10;
            const auto result = loadElsewhere(request);
            ASSERT_TRUE(result.error) << host;
            EXPECT_EQ(result.error->code(), UrlErrorCode::cannotConnectToHost) << host;
            EXPECT_EQ(listener.connections(), 0) << host;
        }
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

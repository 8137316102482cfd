// Redirects are followed hop by hop and each hop is checked before it connects: a load that did
// not start on this computer by address never reaches it through a redirect, plain http never
// leaves loopback, and a body stops at the request's own limit as it arrives. The "remote" origin
// is a URL protocol of the test, which answers with the redirect the case asks for, as the desktop's
// sites answer for other computers.
#include "platform/network/RedirectPolicy.h"
#include "platform/network/ThisComputer.h"
#include "platform/network/UrlErrorCode.h"
#include "platform/network/UrlLoader.h"
#include "platform/network/UrlProtocolRegistry.h"
#include "tests/support/ConnectionCountingListener.h"
#include "tests/support/Eventually.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

using velmora::testing::ConnectionCountingListener;
using velmora::testing::eventually;
using velmora::testing::LoopbackServer;

// https://remote.example/N answers with a 302 to the N-th of its targets.
class RedirectingRemote final : public UrlProtocol {
public:
    explicit RedirectingRemote(std::vector<std::string> targets) : targets_(std::move(targets)) {}
    bool canLoad(const UrlRequest& request) const override {
        return request.url && request.url->host() == std::optional<std::string>("remote.example");
    }
    UrlLoadResult load(const UrlRequest& request, const CancelCheck&) override {
        HttpUrlResponse response;
        response.url = request.url;
        response.statusCode = 302;
        response.headers["Location"] = targets_.at(std::stoul(request.url->lastPathComponent()));
        return UrlLoadResult::success(std::move(response), {});
    }

private:
    const std::vector<std::string> targets_;
};

// "https://remote.example/N" for each target, answered while the object lives.
class Remote {
public:
    explicit Remote(const std::vector<std::string>& targets)
        : token_(UrlProtocolRegistry::registerProtocol(std::make_shared<RedirectingRemote>(targets))) {}
    ~Remote() { UrlProtocolRegistry::unregisterProtocol(token_); }
    static std::string url(std::size_t index) { return "https://remote.example/" + std::to_string(index); }

private:
    UrlProtocolRegistry::Token token_;
};

// The loopback origin of the cases: a page, redirects and an endless body.
class PagesServer {
public:
    std::string url(const std::string& path) const { return loopback_.url(path); }
    int port() const { return loopback_.port(); }

    std::atomic<std::size_t> sent{0};

private:
    LoopbackServer loopback_{[this](httplib::Server& server) {
        server.Get("/page", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/html"); });
        server.Get("/to", [](const httplib::Request& req, httplib::Response& res) { res.set_redirect(req.get_param_value("url")); });
        server.Get(R"(/loop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_redirect("/loop/" + std::to_string(std::stoi(req.matches[1]) + 1));
        });
        // An endless body that does not compress: the load must stop at its limit as the bytes arrive.
        server.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
                static const std::string chunk = [] {
                    std::string bytes(64 * 1024, ' ');
                    std::uint32_t state = 1;
                    for (auto& byte : bytes) byte = static_cast<char>((state = state * 1664525u + 1013904223u) >> 24);
                    return bytes;
                }();
                sent += chunk.size();
                return sink.write(chunk.data(), chunk.size());
            });
        });
    }};
};

UrlLoadResult loadElsewhere(const UrlRequest& request) {
    UrlLoadResult result;
    std::thread([&] { result = UrlLoader::load(request); }).join();
    return result;
}

class RedirectTest : public ::testing::Test {
protected:
    PagesServer server;
    ConnectionCountingListener listener;
};

TEST_F(RedirectTest, ARedirectFromElsewhereToThisComputerIsRefusedBeforeConnecting) {
    const std::string port = std::to_string(listener.port());
    std::vector<std::string> targets = {"https://127.0.0.1:" + port + "/admin", "https://localhost:" + port + "/admin",
                                        "https://[::1]:" + port + "/admin", "https://2130706433:" + port + "/admin"};
    for (const auto& address : ThisComputer::interfaceAddresses()) {
        if (ThisComputer::isLoopback(address) || address[0] == 0xfe) continue;  // link-local needs a zone
        const bool v4 = address[10] == 0xff && address[11] == 0xff;
        char text[INET6_ADDRSTRLEN] = {};
        ::inet_ntop(v4 ? AF_INET : AF_INET6, v4 ? address.data() + 12 : address.data(), text, sizeof text);
        targets.push_back(v4 ? "https://" + std::string(text) + ":" + port + "/admin"
                             : "https://[" + std::string(text) + "]:" + port + "/admin");
    }
    Remote remote(targets);
    for (std::size_t row = 0; row < targets.size(); ++row) {
        const auto& target = targets[row];
        // The poll page and the update feed may reach this computer, but only from an origin there.
        UrlRequest request(Url::parse(Remote::url(row)));
        request.timeoutInterval = 10;
        const auto result = loadElsewhere(request);
        ASSERT_TRUE(result.error) << target;
        EXPECT_EQ(result.error->code(), UrlErrorCode::cannotConnectToHost) << target;
        EXPECT_NE(result.error->description().find("leads to this computer"), std::string::npos) << result.error->description();
        EXPECT_EQ(listener.connections(), 0) << target;
    }
}

TEST_F(RedirectTest, EachHopFollowsTheRules) {
    struct Case {
        std::string from;
        std::int64_t error;  // 0: followed to the page
    };
    Remote remote({server.url("/page"), "file:///etc/passwd"});
    const std::vector<Case> cases = {
        {server.url("/to?url=" + server.url("/page")), 0},
        {server.url("/to?url=http://localhost:" + std::to_string(server.port()) + "/page"), 0},
        {server.url("/to?url=http://example.com/page"), UrlErrorCode::insecureConnectionRefused},
        {server.url("/to?url=http://93.184.216.34/page"), UrlErrorCode::insecureConnectionRefused},
        {Remote::url(0), UrlErrorCode::insecureConnectionRefused},  // https to plain http
        {Remote::url(1), UrlErrorCode::unsupportedUrl},
        {server.url("/loop/0"), UrlErrorCode::httpTooManyRedirects},
    };
    for (const auto& c : cases) {
        UrlRequest request(Url::parse(c.from));
        request.timeoutInterval = 10;
        const auto result = loadElsewhere(request);
        if (c.error == 0) {
            ASSERT_FALSE(result.error) << c.from << ": " << result.error->description();
            EXPECT_EQ(result.data, "hello") << c.from;
        } else {
            ASSERT_TRUE(result.error) << c.from;
            EXPECT_EQ(result.error->code(), c.error) << c.from << ": " << result.error->description();
        }
    }
    // A loopback origin may lead to the rest of this computer: the redirect's connection arrives
    // (the listener never answers it; the load then ends, cancelled if need be).
    UrlRequest local(Url::parse(server.url("/to?url=http://127.0.0.2:" + std::to_string(listener.port()) + "/x")));
    local.timeoutInterval = 60;
    std::atomic<bool> arrived{false};
    std::thread loading([&] { UrlLoader::load(local, [&] { return arrived.load(); }); });
    int connections = 0;
    EXPECT_TRUE(eventually([&] { return (connections += listener.connections()) > 0; }));
    arrived = true;
    loading.join();
    EXPECT_EQ(connections + listener.connections(), 1);
}

TEST_F(RedirectTest, ABodyStopsAtTheRequestsOwnLimitAsItArrives) {
    constexpr std::size_t limit = 1024 * 1024;
    UrlRequest request(Url::parse(server.url("/endless")));
    request.maximumBodyBytes = limit;
    request.timeoutInterval = 30;
    const auto result = loadElsewhere(request);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code(), UrlErrorCode::resourceUnavailable);
    EXPECT_LE(result.data.size(), limit);
    // What the server got out before the transfer stopped: the limit and what the sockets buffer
    // (tens of MB at most), far below the loading system's own bound that it would read otherwise.
    EXPECT_LT(server.sent.load(), UrlRequest::largestBody * 3 / 4);
}

TEST(RedirectPolicy, TargetsAreRedirectStatusesWithALocation) {
    const auto from = *Url::parse("https://a.example/dir/page");
    const auto response = [](int status, std::optional<std::string> location) {
        HttpUrlResponse made;
        made.statusCode = status;
        if (location) made.headers["location"] = *location;
        return made;
    };
    EXPECT_EQ(RedirectPolicy::target(response(302, "other"), from)->absoluteString(), "https://a.example/dir/other");
    EXPECT_EQ(RedirectPolicy::target(response(308, "//b.example/"), from)->absoluteString(), "https://b.example/");
    EXPECT_FALSE(RedirectPolicy::target(response(200, "other"), from));
    EXPECT_FALSE(RedirectPolicy::target(response(304, "other"), from));
    EXPECT_FALSE(RedirectPolicy::target(response(301, std::nullopt), from));
    EXPECT_TRUE(RedirectPolicy::turnsIntoGet(303, "PUT"));
    EXPECT_TRUE(RedirectPolicy::turnsIntoGet(302, "POST"));
    EXPECT_FALSE(RedirectPolicy::turnsIntoGet(307, "POST"));
}

} // namespace
} // namespace platform

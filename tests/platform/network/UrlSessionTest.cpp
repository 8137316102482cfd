// The URL session against a loopback server (cpp-httplib), on the manual dispatch backend: loads
// run when the test pumps, completions arrive on the session's queue.
#include "platform/dispatch/DispatchBackend.h"
#include "platform/network/UrlErrorCode.h"
#include "platform/network/UrlLoader.h"
#include "platform/network/UrlProtocolRegistry.h"
#include "platform/network/UrlSession.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>
#include <httplib.h>

namespace platform {
namespace {

struct Outcome {
    int completions = 0;
    std::optional<std::string> data;
    std::optional<HttpUrlResponse> response;
    std::optional<Error> error;
};

// A page, a redirect to it, and an echo of a header and the body.
void pageRoutes(httplib::Server& server) {
    server.Get("/page", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/html; charset=utf-8"); });
    server.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/page"); });
    server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.get_header_value("X-Probe") + ":" + req.body, "text/plain");
    });
}

class UrlSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        dispatch::useManualBackend();
        session = UrlSession::make(DispatchQueue::main());
    }

    std::shared_ptr<UrlSessionDataTask> start(UrlRequest request, Outcome& outcome) {
        auto task = session->dataTask(std::move(request), [&outcome](auto data, auto response, auto error) {
            ++outcome.completions;
            outcome.data = std::move(data);
            outcome.response = std::move(response);
            outcome.error = std::move(error);
        });
        task->resume();
        return task;
    }

    velmora::testing::LoopbackServer server{pageRoutes};
    std::shared_ptr<UrlSession> session;
};

TEST_F(UrlSessionTest, LoadsFromLoopbackAndSendsMethodHeadersAndBody) {
    Outcome page, echo;
    start(UrlRequest(Url::parse(server.url("/page"))), page);
    UrlRequest post(Url::parse(server.url("/echo")));
    post.httpMethod = "POST";
    post.body = "body";
    post.setValue("probe", "X-Probe");
    start(post, echo);
    dispatch::runUntilIdle();

    ASSERT_EQ(page.completions, 1);
    ASSERT_FALSE(page.error) << page.error->description();
    EXPECT_EQ(page.data, "hello");
    EXPECT_EQ(page.response->statusCode, 200);
    EXPECT_EQ(page.response->mimeType, "text/html");
    EXPECT_EQ(echo.data, "probe:body");
}

TEST_F(UrlSessionTest, CancelGivesMinus999ExactlyOnce) {
    Outcome beforeStart, running;
    auto suspended = session->dataTask(UrlRequest(Url::parse(server.url("/page"))), [&](auto, auto, auto error) {
        ++beforeStart.completions;
        beforeStart.error = error;
    });
    suspended->cancel();
    suspended->resume();
    suspended->cancel();
    auto task = start(UrlRequest(Url::parse(server.url("/page"))), running);
    task->cancel();
    task->cancel();
    dispatch::runUntilIdle();

    for (const auto* outcome : {&beforeStart, &running}) {
        EXPECT_EQ(outcome->completions, 1);
        ASSERT_TRUE(outcome->error);
        EXPECT_EQ(outcome->error->domain(), NSURLErrorDomain);
        EXPECT_EQ(outcome->error->code(), UrlErrorCode::cancelled);
    }
    EXPECT_EQ(task->state(), UrlSessionDataTask::State::completed);
}

TEST_F(UrlSessionTest, PlainHttpIsRefusedForHostsOtherThanThisComputer) {
    Outcome outcome;
    start(UrlRequest(Url::parse("http://example.com/page")), outcome);
    dispatch::runUntilIdle();
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code(), UrlErrorCode::insecureConnectionRefused);
    for (const char* host : {"localhost", "127.0.0.1", "127.1.2.3", "::1"}) EXPECT_TRUE(UrlLoader::isLoopbackHost(host)) << host;
    for (const char* host : {"127.0.0.1.example.com", "example.com", "10.0.0.1", "localhost.example"})
        EXPECT_FALSE(UrlLoader::isLoopbackHost(host)) << host;
}

TEST_F(UrlSessionTest, RedirectIsFollowedUnlessTheRequestCarriesCredentials) {
    Outcome plain, withCredentials;
    start(UrlRequest(Url::parse(server.url("/moved"))), plain);
    UrlRequest authorized(Url::parse(server.url("/moved")));
    authorized.setValue("Bearer secret", "authorization");
    start(authorized, withCredentials);
    dispatch::runUntilIdle();

    EXPECT_EQ(plain.response->statusCode, 200);
    EXPECT_EQ(plain.data, "hello");
    EXPECT_EQ(plain.response->url->absoluteString(), server.url("/page"));
    EXPECT_EQ(withCredentials.response->statusCode, 302);
    EXPECT_EQ(withCredentials.response->url->absoluteString(), server.url("/moved"));
}

TEST_F(UrlSessionTest, UnreachableServerAndMissingFileFailWithUrlErrors) {
    Outcome refused, missing, file;
    const auto closedPort = server.url("/page");
    server.stop();
    start(UrlRequest(Url::parse(closedPort)), refused);
    start(UrlRequest(Url::parse("file:///nonexistent/velmora/page.html")), missing);
    start(UrlRequest(Url::fileUrl(__FILE__)), file);
    dispatch::runUntilIdle();
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code(), UrlErrorCode::cannotConnectToHost);
    EXPECT_EQ(refused.error->userInfo().get(NSErrorFailingURLStringKey).stringValue(), closedPort);
    EXPECT_EQ(missing.error->code(), UrlErrorCode::fileDoesNotExist);
    ASSERT_TRUE(file.data);
    EXPECT_NE(file.data->find("UnreachableServerAndMissingFileFailWithUrlErrors"), std::string::npos);
}

TEST_F(UrlSessionTest, RegisteredProtocolAnswersBeforeTheNetwork) {
    class Fixed : public UrlProtocol {
    public:
        bool canLoad(const UrlRequest& request) const override { return request.url->host() == "served.test"; }
        UrlLoadResult load(const UrlRequest& request, const CancelCheck&) override {
            return UrlLoadResult::success(HttpUrlResponse{request.url, 200, {}, "text/html"}, "from hook");
        }
    };
    const auto token = UrlProtocolRegistry::registerProtocol(std::make_shared<Fixed>());
    Outcome served, plainHttp;
    start(UrlRequest(Url::parse("https://served.test/x")), served);
    start(UrlRequest(Url::parse("http://served.test/x")), plainHttp);
    dispatch::runUntilIdle();
    UrlProtocolRegistry::unregisterProtocol(token);
    EXPECT_EQ(served.data, "from hook");
    EXPECT_EQ(plainHttp.error->code(), UrlErrorCode::insecureConnectionRefused);
}

} // namespace
} // namespace platform

// A scenario's sites served through the URL loading system to a web view with the default page
// loader (manual dispatch backend: the loader queue runs when the test pumps).
#include "platform/desktop/Scenario.h"
#include "platform/dispatch/DispatchBackend.h"
#include "platform/network/ByteBudget.h"
#include "platform/network/UrlErrorCode.h"
#include "platform/network/UrlLoader.h"
#include "platform/webkit/WebFrame.h"
#include "platform/webkit/WebView.h"
#include "tests/platform/desktop/TraceCapture.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// The slides site serves every path under /poll/ through the wildcard, and also serves /frame.
// /poll/special also matches the wildcard but is set to fail. The whole down site fails.
constexpr const char* scenarioText = R"({
  "sites": [
    { "origin": "https://slides.example.com",
      "pages": {
        "/poll/*": "<title>Poll</title><script>function has_hook() { return true; }</script><iframe src='/frame'></iframe>",
        "/frame": { "html": "<script>var inFrame = 1;</script>" },
        "/poll/special": { "failure": "cannotConnectToHost" } } },
    { "origin": "https://down.example.com", "failure": "notConnectedToInternet" } ]
})";

// Records, in order, the URL of each finished frame and the code of each failed provisional load.
class Finished : public WebFrameLoadDelegate {
public:
    void didFinishLoad(WebView&, WebFrame& frame) override { finished.push_back(frame.dataSource()->request().url->absoluteString()); }
    void didFailProvisionalLoad(WebView&, const Error& error, WebFrame&) override { failures.push_back(error.code()); }
    std::vector<std::string> finished;
    std::vector<std::int64_t> failures;
};

class DesktopSitesTest : public ::testing::Test {
protected:
    // The parsed scenario is kept in a member because its sites answer only while it is held; a
    // later test resets it to show this.
    void SetUp() override {
        dispatch::useManualBackend();
        auto parsed = Scenario::parse(scenarioText, ".");
        ASSERT_TRUE(parsed) << parsed.error;
        scenario = parsed.scenario;
        view = std::make_shared<WebView>();
        view->setFrameLoadDelegate(delegate);
    }

    TraceCapture trace;
    std::shared_ptr<Scenario> scenario;
    std::shared_ptr<WebView> view;
    std::shared_ptr<Finished> delegate = std::make_shared<Finished>();
};

// The frame finishes before the main page, so it comes first in finished. The query string stays
// in the URL, and the wildcard still matches /poll/ABC.
TEST_F(DesktopSitesTest, PollPageAndItsFrameComeFromTheScenario) {
    view->mainFrame()->load(UrlRequest(Url::parse("https://slides.example.com/poll/ABC?x=1")));
    dispatch::runUntilIdle();
    EXPECT_EQ(delegate->finished, (std::vector<std::string>{"https://slides.example.com/frame", "https://slides.example.com/poll/ABC?x=1"}));
    EXPECT_EQ(view->stringByEvaluatingJavaScript("has_hook()"), "true");
    EXPECT_EQ(view->mainFrameTitle(), "Poll");
    EXPECT_TRUE(trace.contains("site: served https://slides.example.com/poll/ABC?x=1 (200)"));
    EXPECT_TRUE(trace.contains("page: loaded https://slides.example.com/poll/ABC?x=1 \"Poll\""));
}

TEST_F(DesktopSitesTest, FailingSitesAndPagesFailTheLoad) {
    view->mainFrame()->load(UrlRequest(Url::parse("https://down.example.com/")));
    dispatch::runUntilIdle();
    view->mainFrame()->load(UrlRequest(Url::parse("https://slides.example.com/poll/special")));
    dispatch::runUntilIdle();
    EXPECT_EQ(delegate->failures, (std::vector<std::int64_t>{UrlErrorCode::notConnectedToInternet, UrlErrorCode::cannotConnectToHost}));
    EXPECT_TRUE(trace.contains("site: failed https://down.example.com/ (error -1009)"));
}

// A path not declared under a known origin gives a 404 response rather than an error.
TEST_F(DesktopSitesTest, UndeclaredPathGives404AndSitesEndWithTheirDesktop) {
    auto missing = UrlLoader::load(UrlRequest(Url::parse("https://slides.example.com/nothing")));
    ASSERT_TRUE(missing.response);
    EXPECT_EQ(missing.response->statusCode, 404);
    scenario.reset();
    UrlRequest request(Url::parse("https://down.example.com/"));
    request.timeoutInterval = 5;  // now it goes to the real network, which may not answer
    auto gone = UrlLoader::load(request);
    ASSERT_TRUE(gone.error);
    // Checks only that the error is not the scenario's own failure code, since the real network
    // may fail in any way.
    EXPECT_NE(gone.error->code(), UrlErrorCode::notConnectedToInternet);
}

// A budget of one and a half page sizes lets the first load through and puts the second over it.
// The load that goes over returns no data, and the budget is marked spent.
TEST_F(DesktopSitesTest, APageTakesItsBytesFromTheRequestsBudgetAndOneOverItIsRefused) {
    UrlRequest request(Url::parse("https://slides.example.com/frame"));
    const auto size = UrlLoader::load(request).data.size();
    request.byteBudget = std::make_shared<ByteBudget>(size + size / 2);  // one page, not two

    EXPECT_FALSE(UrlLoader::load(request).error);
    const auto over = UrlLoader::load(request);
    ASSERT_TRUE(over.error);
    EXPECT_EQ(over.error->code(), UrlErrorCode::resourceUnavailable);
    EXPECT_TRUE(over.data.empty());
    EXPECT_TRUE(request.byteBudget->isSpent());
    EXPECT_TRUE(trace.contains("site: failed https://slides.example.com/frame (error -1008)"));
}

// Each malformed sites section must be refused with an error that names the path of the bad value.
TEST(ScenarioSitesSection, MalformedSitesNameThePlace) {
    dispatch::useManualBackend();
    const std::pair<const char*, const char*> cases[] = {
        {R"({"sites": {}})", "sites: expected an array"},
        {R"({"sites": [{"pages": {}}]})", "sites[0]: missing \"origin\""},
        {R"({"sites": [{"origin": "nohost", "pages": {}}]})", "sites[0].origin: expected scheme://host[:port]"},
        {R"({"sites": [{"origin": "https://a.test", "pages": {"x": "y"}}]})", "sites[0].pages[\"x\"]: a path starts with \"/\""},
        {R"({"sites": [{"origin": "https://a.test", "failure": "sometimes"}]})", "sites[0].failure: expected a URL error name or code"},
    };
    // Only checks that the expected text appears somewhere within the error.
    for (const auto& [text, error] : cases) {
        auto parsed = Scenario::parse(text, ".");
        EXPECT_FALSE(parsed) << text;
        EXPECT_NE(parsed.error.find(error), std::string::npos) << parsed.error;
    }
}

} // namespace
} // namespace platform

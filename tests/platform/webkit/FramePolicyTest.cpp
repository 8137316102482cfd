// What a page's frames may load: the web's rules for https pages, services of this computer and
// local files, and a page whose refused frames still loads the rest.
#include "platform/dispatch/DispatchBackend.h"
#include "platform/foundation/Bundle.h"
#include "platform/webkit/FramePolicy.h"
#include "platform/webkit/InMemoryPageLoader.h"
#include "platform/webkit/WebFrame.h"
#include "platform/webkit/WebView.h"
#include "tests/platform/desktop/TraceCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace platform {
namespace {

TEST(FramePolicy, FollowsTheWebsRules) {
    const std::string bundle = Bundle::main()->url().absoluteString();  // ends in "/"
    const std::string bundlePage = bundle + "loading.html";
    struct Case {
        std::string page;
        std::string frame;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {"https://slides.test/p", "https://cdn.test/x", true},
        {"https://slides.test/p", "http://cdn.test/x", false},
        {"https://slides.test/p", "http://127.0.0.1:8080/admin", false},
        {"https://slides.test/p", "http://localhost/", false},
        {"https://slides.test/p", "https://localhost:8443/", false},
        {"https://slides.test/p", "https://127.0.0.1/", false},
        {"https://slides.test/p", "https://[::1]/", false},
        {"https://slides.test/p", "file:///etc/passwd", false},
        {"https://slides.test/p", bundlePage, false},
        {"https://slides.test/p", "data:text/html,hi", false},
        {"https://slides.test/p", "ftp://files.test/x", false},
        // A page of this computer (tests, the demo) frames this computer's services.
        {"http://127.0.0.1:5000/p", "http://127.0.0.1:5000/frame", true},
        {"http://127.0.0.1:5000/p", "https://cdn.test/x", true},
        {"http://127.0.0.1:5000/p", "file:///etc/passwd", false},
        {"https://localhost:5001/p", "https://localhost:5001/frame", true},
        // The bundle's local pages frame files of the bundle only.
        {bundlePage, bundle + "frame.html", true},
        {bundlePage, bundle + "sub/frame.html", true},
        {bundlePage, "file:///etc/passwd", false},
        {bundlePage, bundle + "../outside.html", false},
        {bundlePage, "file://elsewhere" + Bundle::main()->url().path() + "/frame.html", false},
        {bundlePage, "https://cdn.test/x", true},
    };
    for (const auto& c : cases) {
        const auto page = Url::parse(c.page);
        const auto frame = Url::parse(c.frame);
        ASSERT_TRUE(page && frame) << c.page << " " << c.frame;
        EXPECT_EQ(!FramePolicy::refusal(*page, *frame).has_value(), c.allowed) << c.page << " framing " << c.frame;
    }
}

TEST(FramePolicy, ALinkOutOfTheBundleIsOutsideIt) {
    const auto root = std::filesystem::path(Bundle::main()->url().path());
    const auto link = root / ("frame-policy-link-" + std::to_string(::getpid()));
    std::filesystem::create_directory_symlink("/etc", link);
    const auto page = Url::fileUrl((root / "loading.html").string());
    EXPECT_TRUE(FramePolicy::refusal(page, Url::fileUrl((link / "passwd").string())));
    std::filesystem::remove(link);
}

class FrameLoadingPolicyTest : public ::testing::Test {
protected:
    void SetUp() override {
        dispatch::useManualBackend();
        view->setPageLoader(loader);
    }
    TraceCapture trace;
    std::shared_ptr<InMemoryPageLoader> loader = std::make_shared<InMemoryPageLoader>();
    std::shared_ptr<WebView> view = std::make_shared<WebView>();
};

TEST_F(FrameLoadingPolicyTest, RefusedFramesAreTracedNeverRequestedAndThePageGoesOn) {
    loader->addPage("https://slides.test/poll",
                    "<iframe src=\"file:///etc/passwd\"></iframe><iframe src=\"http://127.0.0.1:9/admin\"></iframe>"
                    "<iframe src=\"https://slides.test/chart\"></iframe><script>var ran = 'yes';</script>");
    loader->addPage("https://slides.test/chart", "<script>var chart = 'drawn';</script>");
    view->mainFrame()->load(UrlRequest(Url::parse("https://slides.test/poll")));
    dispatch::runUntilIdle();

    EXPECT_EQ(loader->requested(), (std::vector<std::string>{"https://slides.test/poll", "https://slides.test/chart"}));
    EXPECT_TRUE(trace.contains("page: refused frame file:///etc/passwd of https://slides.test/poll (a local file in a web page)"));
    EXPECT_TRUE(trace.contains(
        "page: refused frame http://127.0.0.1:9/admin of https://slides.test/poll (plain http in an https page)"));
    EXPECT_TRUE(trace.contains("page: loaded https://slides.test/poll"));
    EXPECT_EQ(view->stringByEvaluatingJavaScript("ran"), "yes");
    ASSERT_EQ(view->mainFrame()->childFrames().size(), 1u);
    EXPECT_EQ(view->mainFrame()->childFrames()[0]->stringByEvaluatingJavaScript("chart"), "drawn");
}

} // namespace
} // namespace platform

// What a page's frames may load: the web's rules for https pages, services of this computer and
// local files, and a page whose refused frames still loads the rest.
#include "platform/dispatch/DispatchBackend.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Bundle.h"
#include "platform/network/ThisComputer.h"
#include "platform/webkit/FramePolicy.h"
#include "platform/webkit/InMemoryPageLoader.h"
#include "platform/webkit/WebFrame.h"
#include "platform/webkit/WebView.h"
#include "tests/platform/desktop/TraceCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

namespace platform {
namespace {

// A table of page and frame URLs checked against FramePolicy::refusal, where no refusal means
// allowed. An https page may frame other https hosts, but not plain http, any address of this
// computer, a .localhost name, or file, data or ftp URLs. A host that only starts with loopback
// digits, inside another domain, is allowed.
TEST(FramePolicy, FollowsTheWebsRules) {
    // The bundle URL ends in "/", so appending file names gives paths inside the bundle.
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
        // This computer however its address is written.
        {"https://slides.test/p", "https://127.1:8443/", false},
        {"https://slides.test/p", "https://0.0.0.0:8443/", false},
        {"https://slides.test/p", "https://2130706433:8443/", false},
        {"https://slides.test/p", "https://[::ffff:127.0.0.1]:8443/", false},
        {"https://slides.test/p", "https://[0:0:0:0:0:0:0:1]:8443/", false},
        {"https://slides.test/p", "https://app.localhost/", false},
        {"https://slides.test/p", "https://127.0.0.1.nip.test/", true},
        {"https://127.1:5001/p", "https://127.0.0.1:5001/frame", true},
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
        // ASSERT stops at the first pair that does not parse, since refusal needs both URLs.
        ASSERT_TRUE(page && frame) << c.page << " " << c.frame;
        EXPECT_EQ(!FramePolicy::refusal(*page, *frame).has_value(), c.allowed) << c.page << " framing " << c.frame;
    }
}

// Interface addresses come as 16 bytes. Those whose first ten bytes are zero are taken as IPv4,
// formatted from the four bytes at offset 12, and loopback ones are skipped.
TEST(FramePolicy, APageServedFromAnAddressOfThisComputerIsThisComputersOwn) {
    std::optional<std::string> own;
    for (const auto& address : ThisComputer::interfaceAddresses()) {
        const bool v4 = std::all_of(address.begin(), address.begin() + 10, [](std::uint8_t b) { return b == 0; });
        if (!v4 || ThisComputer::isLoopback(address)) continue;
        char dotted[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, address.data() + 12, dotted, sizeof dotted);
        own = dotted;
        break;
    }
    if (!own) GTEST_SKIP() << "this machine has no IPv4 address but loopback";
    // A page served from that address counts as on this computer, so it may frame the same
    // address, while a remote page may not.
    const auto page = *Url::parse("https://" + *own + ":8443/poll");
    const auto frame = *Url::parse("https://" + *own + ":8443/part");
    EXPECT_TRUE(FramePolicy::isOnThisComputer(page));
    EXPECT_EQ(FramePolicy::refusal(page, frame), std::nullopt);
    // Another computer's page still may not frame it.
    EXPECT_TRUE(FramePolicy::refusal(*Url::parse("https://slides.test/p"), frame));
}

// A symlink inside the bundle folder points out of it. The frame's path looks as if it is inside
// the bundle, but the test expects a refusal.
TEST(FramePolicy, ALinkOutOfTheBundleIsOutsideIt) {
    const auto root = std::filesystem::path(Bundle::main()->url().path());
    const auto link = root / ("frame-policy-link-" + std::to_string(::getpid()));
    std::filesystem::create_directory_symlink("/etc", link);
    const auto page = Url::fileUrl((root / "loading.html").string());
    EXPECT_TRUE(FramePolicy::refusal(page, Url::fileUrl((link / "passwd").string())));
    // The EXPECT above does not abort the test, so the link is removed even when it fails.
    std::filesystem::remove(link);
}

// The in-memory loader records every request, so a test can tell refused frames from requested
// ones.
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

// The two refused iframes are traced with their reasons and never requested. The allowed one loads
// and is the only child frame, and the page's own script still runs.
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

TEST_F(FrameLoadingPolicyTest, ARelativeFrameOfARemotePageIsJudgedOnItsResolvedAddress) {
    // Resolving against the page rewrites the IPv6 loopback to its full form.
    const auto page = Url::parse("https://slides.test/poll");
    const auto frame = Url::parse("//[::1]:8443/admin", *page);
    ASSERT_TRUE(frame);
    // The refusal must apply to the resolved URL, not to the relative text.
    EXPECT_TRUE(FramePolicy::refusal(*page, *frame)) << frame->absoluteString();
}

TEST_F(FrameLoadingPolicyTest, FramesOfARemotePageMayNotReachThisComputerThoseOfALocalPageMay) {
    loader->addPage("https://slides.test/poll", R"(<iframe src="/chart"></iframe>)");
    loader->addPage("https://slides.test/chart", R"(<iframe src="/inner"></iframe>)");
    loader->addPage("https://slides.test/inner", "inner");
    loader->addPage("http://127.0.0.1:5000/demo", R"(<iframe src="/frame"></iframe>)");
    loader->addPage("http://127.0.0.1:5000/frame", "frame");
    view->mainFrame()->load(UrlRequest(Url::parse("https://slides.test/poll")));
    dispatch::runUntilIdle();
    view->mainFrame()->load(UrlRequest(Url::parse("http://127.0.0.1:5000/demo")));
    dispatch::runUntilIdle();

    std::map<std::string, bool> mayReach;
    // The map is keyed by URL, so a repeated URL would keep its last flag; each URL is requested
    // once here.
    for (const auto& request : loader->requests()) mayReach[request.url->absoluteString()] = request.mayReachThisComputer;
    EXPECT_EQ(mayReach, (std::map<std::string, bool>{{"https://slides.test/poll", true},
                                                     {"https://slides.test/chart", false},
                                                     {"https://slides.test/inner", false},
                                                     {"http://127.0.0.1:5000/demo", true},
                                                     {"http://127.0.0.1:5000/frame", true}}));
}

// Answers every URL, on a later turn, with a page of four frames at paths below its own.
class FrameBombLoader : public WebPageLoader {
public:
    // Every answer is a page of four frames with relative paths, so each frame's URL is one level
    // deeper and nesting never ends by itself. The completion is posted to the main queue, so each
    // frame loads on a later turn. Returns a no-op cancel.
    Cancel start(const UrlRequest& request, Completion completion) override {
        ++requests;
        HttpUrlResponse response{request.url, 200, {}, "text/html"};
        DispatchQueue::main()->async([response, completion = std::move(completion)] {
            completion(UrlLoadResult::success(response, R"(<iframe src="a/"></iframe><iframe src="b/"></iframe>)"
                                                        R"(<iframe src="c/"></iframe><iframe src="d/"></iframe>)"));
        });
        return [] {};
    }
    std::size_t requests = 0;
};

// Counts every frame below frame at any depth, not counting frame itself.
std::size_t framesBelow(const WebFrame& frame) {
    std::size_t count = 0;
    for (const auto& child : frame.childFrames()) count += 1 + framesBelow(*child);
    return count;
}

// The cap holds at 100 frames, and with the main page that makes 101 requests per load. The total
// of 202 after the second load shows the count restarts for each load instead of carrying over.
TEST_F(FrameLoadingPolicyTest, APageMakesAHundredFramesInAllAndEveryLoadOfItHasItsOwnCount) {
    auto bomb = std::make_shared<FrameBombLoader>();
    view->setPageLoader(bomb);
    for (int load = 1; load <= 2; ++load) {
        view->mainFrame()->load(UrlRequest(Url::parse("https://bomb.test/")));
        dispatch::runUntilIdle();
        EXPECT_EQ(framesBelow(*view->mainFrame()), 100u);
        EXPECT_EQ(bomb->requests, 101u * static_cast<std::size_t>(load));
        EXPECT_FALSE(view->isLoading());
    }
    EXPECT_TRUE(trace.contains("(more than 100 frames in one page)"));
}

// Each frame is 1 MiB of spaces plus its tags, slightly over 1 MiB, so fifteen fit in the 16 MiB
// beside the page and f15 onward fail.
TEST_F(FrameLoadingPolicyTest, APageAndItsFramesBringInSixteenMiBInAllAndFramesKeepNoBody) {
    constexpr int frames = 24;  // of 1 MiB each: more than the page may bring in
    std::string page;
    for (int i = 0; i < frames; ++i) page += "<iframe src=\"/f" + std::to_string(i) + "\"></iframe>";
    loader->addPage("https://big.test/", page);
    for (int i = 0; i < frames; ++i)
        loader->addPage("https://big.test/f" + std::to_string(i),
                        std::string(1024 * 1024, ' ') + "<iframe src=\"/inner\"></iframe><script>var n = 1;</script>");
    loader->addPage("https://big.test/inner", "inner");

    for (int load = 1; load <= 2; ++load) {
        SCOPED_TRACE(load);
        // Clearing the capture means the second load's trace lines must be produced anew.
        Trace::shared().clearCaptured();  // each load is judged on its own lines
        view->mainFrame()->load(UrlRequest(Url::parse("https://big.test/")));
        dispatch::runUntilIdle();

        // Fifteen frames fit beside the page; the next one is cut off, and so is every later one.
        std::size_t loaded = 0;
        for (const auto& child : view->mainFrame()->childFrames()) {
            // A frame without a dataSource is one that was cut off.
            if (!child->dataSource()) continue;
            ++loaded;
            EXPECT_TRUE(child->dataSource()->data().empty()) << "a frame keeps no body once read";
            EXPECT_EQ(child->stringByEvaluatingJavaScript("n"), "1") << "its scripts ran";
        }
        EXPECT_EQ(loaded, 15u);
        EXPECT_TRUE(trace.contains("page: failed https://big.test/f15 (NSURLErrorDomain -1008)"));
        EXPECT_TRUE(trace.contains("page: failed https://big.test/f23 (NSURLErrorDomain -1008)"));
        // Once the page went over its budget, its frames make no more frames.
        EXPECT_TRUE(trace.contains("page: refused frame https://big.test/inner of https://big.test/f0 (more than 16 MiB in one page)"));
        EXPECT_FALSE(view->isLoading());
        EXPECT_FALSE(view->mainFrame()->dataSource()->data().empty()) << "the page itself keeps its text";
    }
    // inner is never requested in either load, not even from f0, which loaded before the budget
    // ran out.
    EXPECT_EQ(std::count(loader->requested().begin(), loader->requested().end(), "https://big.test/inner"), 0);
}

} // namespace
} // namespace platform

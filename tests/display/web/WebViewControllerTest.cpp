/*
 * Exercises WebViewController inside poll windows built by makePollWindow over an in-memory page
 * loader, while CountingDelegate records how often input is offered to the window. The fixture
 * launches the app and registers two plain pages plus a poll page that embeds both as iframes.
 * Tests drive loading with runUntilIdle and with hold and release on single URLs. They then check
 * the loading view, whether page hooks answer, event monitoring and error tracking. Each test
 * closes its window, which also ends event monitoring.
 */
#include "framework/display/web/JavaScriptEvaluator.h"
#include "framework/display/web/WebViewController.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/Event.h"
#include "platform/network/UrlErrorCode.h"
#include "platform/webkit/WebFrame.h"
#include "tests/display/DisplayAppFixture.h"
#include "tests/display/StoryboardPollWindow.h"

namespace velmora {
namespace {

using platform::Event;
using platform::EventType;

// Answers every event with `next` and counts what it was asked.
class CountingDelegate final : public VelmoraWindowPresentationActionDelegate {
public:
    // Returning a set answer makes the monitor swallow the event: runLocalMonitors then yields
    // null.
    std::optional<PresentationAction> window(WindowProtocol&, const Event&) override {
        ++asked;
        return answer;
    }
    // Counts close requests; no test here asserts on this count.
    void window(WindowProtocol&, const Event&, PresentationAction) override { ++closeRequests; }
    // Empty by default, so events pass through unchanged until a test sets an action.
    std::optional<PresentationAction> answer;
    int asked = 0;
    int closeRequests = 0;
};

const std::string pollUrl = "https://slides.example/abc";

class WebViewControllerTest : public testing::DisplayAppFixture {
protected:
    void SetUp() override {
        DisplayAppFixture::SetUp();
        launch();
        // The test executable has no framework bundle: the missing loading page is reported here.
        (void)WebViewController::loadingURL();
        pages->addPage("https://slides.example/a", "<html><body>a</body></html>");
        pages->addPage("https://slides.example/b", "<html><body>b</body></html>");
        // The two iframes let a test hold the child pages on their own while the main document
        // loads.
        pages->addPage(pollUrl, "<html><head><title>Poll</title></head><body>"
                                "<iframe src=\"https://slides.example/a\"></iframe>"
                                "<iframe src=\"https://slides.example/b\"></iframe></body></html>");
    }
    testing::PollWindowParts open(const std::string& url = pollUrl) {
        // Every window takes a screen-sized rectangle to the right of the main screen and shares
        // the fixture's delegate.
        return testing::makePollWindow(pages, *platform::Url::parse(url), platform::Rect(1920, 0, 1920, 1080), delegate, {});
    }
    void pressRightArrow(const std::shared_ptr<platform::Window>& window) {
        // Sent through the shared application, so the key reaches the controller's monitor as real
        // input would.
        platform::Application::shared()->sendEvent(Event::keyEvent(EventType::keyDown, "\xEF\x9C\x83", 124, 0, window));
    }

    std::shared_ptr<platform::InMemoryPageLoader> pages = std::make_shared<platform::InMemoryPageLoader>();
    std::shared_ptr<CountingDelegate> delegate = std::make_shared<CountingDelegate>();
};

// A single key press gives asked == 1. This shows that exactly one monitor is installed, even
// though the page loaded three documents.
TEST_F(WebViewControllerTest, APageWithTwoSubFramesHidesTheLoadingViewOnceWithOneMonitorFromTheStart) {
    auto parts = open();
    EXPECT_FALSE(parts.controller->loadingWebView()->isHidden());
    EXPECT_FALSE(parts.controller->pageHooksAnswer());
    EXPECT_TRUE(parts.controller->isMonitoringEvents()) << "input is watched from the moment the window shows";
    platform::dispatch::runUntilIdle();

    EXPECT_TRUE(parts.controller->loadingWebView()->isHidden());
    EXPECT_TRUE(parts.controller->pageHooksAnswer());
    pressRightArrow(parts.window);
    EXPECT_EQ(delegate->asked, 1);
    parts.window->close();
}

TEST_F(WebViewControllerTest, InputWhileTheLoadingPageShowsIsOfferedToThePollWindow) {
    // Holding the poll URL keeps the loading page up, yet the delegate's answer still swallows the
    // key. The URL is released before close so the loader is not left holding it.
    pages->hold(pollUrl);
    auto parts = open();
    platform::dispatch::runUntilIdle();
    delegate->answer = PresentationAction::next;
    EXPECT_EQ(platform::Event::runLocalMonitors(Event::keyEvent(EventType::keyDown, "\xEF\x9C\x83", 124, 0)), nullptr);
    EXPECT_EQ(delegate->asked, 1);
    EXPECT_FALSE(parts.controller->loadingWebView()->isHidden());
    pages->release(pollUrl);
    parts.window->close();
}

// The main document with its scripts is enough: child frames that never arrive do not keep the
// loading page up (the web view reports the document before its frames finish).
TEST_F(WebViewControllerTest, TheMainDocumentShowsThePageWhileAChildFrameStillLoads) {
    for (const auto* child : {"https://slides.example/a", "https://slides.example/b"}) pages->hold(child);
    auto parts = open();
    platform::dispatch::runUntilIdle();
    auto view = parts.controller->webView();
    auto main = view->mainFrame();
    ASSERT_TRUE(main && main->dataSource());
    ASSERT_FALSE(main->childFrames().empty());
    for (const auto& child : main->childFrames()) EXPECT_FALSE(child->dataSource()) << "the child frame is still held";

    EXPECT_TRUE(parts.controller->isPollPageShown());
    EXPECT_TRUE(parts.controller->loadingWebView()->isHidden());
    EXPECT_TRUE(parts.controller->pageHooksAnswer());
    for (const auto* child : {"https://slides.example/a", "https://slides.example/b"}) pages->release(child);
    parts.window->close();
}

// Without an answer, the event comes back non-null. With next, the same key is swallowed.
TEST_F(WebViewControllerTest, AnActionSwallowsTheEventAndEverythingElseGoesOn) {
    auto parts = open();
    platform::dispatch::runUntilIdle();
    EXPECT_FALSE(platform::Event::runLocalMonitors(Event::keyEvent(EventType::keyDown, "a", 0)) == nullptr);
    delegate->answer = PresentationAction::next;
    EXPECT_EQ(platform::Event::runLocalMonitors(Event::keyEvent(EventType::keyDown, "a", 0)), nullptr);
    parts.window->close();
}

// After close, monitoring stops and asked stays 0, even for a key that names no window.
TEST_F(WebViewControllerTest, AfterTheWindowClosesNoEventIsOfferedAnyMore) {
    auto parts = open();
    platform::dispatch::runUntilIdle();
    parts.window->close();
    EXPECT_FALSE(parts.controller->isMonitoringEvents());
    pressRightArrow(nullptr);
    EXPECT_EQ(delegate->asked, 0);
}

// Exactly one entry is expected. A second report, or one missing its "url" metadata (recorded as
// ""), would make the vectors differ.
TEST_F(WebViewControllerTest, AFailedLoadIsReportedOnceWithTheRequestedUrlAndNothingElseChanges) {
    pages->addFailure("https://slides.example/down", platform::UrlErrorCode::cannotConnectToHost);
    std::vector<std::string> reportedUrls;
    EXPECT_CALL(*errorHandler, track(::testing::An<const platform::Error&>(), ::testing::_))
        .WillRepeatedly([&](const platform::Error&, const std::optional<platform::Dictionary>& metaData) {
            auto url = metaData ? metaData->get("url").urlValue() : std::nullopt;
            reportedUrls.push_back(url ? url->absoluteString() : "");
        });
    auto parts = open("https://slides.example/down");
    platform::dispatch::runUntilIdle();
    EXPECT_EQ(reportedUrls, (std::vector<std::string>{"https://slides.example/down"}));
    EXPECT_FALSE(parts.controller->loadingWebView()->isHidden());
    EXPECT_FALSE(parts.controller->pageHooksAnswer());
    // Input still reaches the poll window, which maps it as on a page without hooks.
    EXPECT_TRUE(parts.controller->isMonitoringEvents());
    pressRightArrow(parts.window);
    EXPECT_EQ(delegate->asked, 1);
    parts.window->close();
}

// Context menus return no items and selection changes are refused.
TEST_F(WebViewControllerTest, ThePageGetsNoContextMenuAndNoSelection) {
    auto parts = open();
    platform::dispatch::runUntilIdle();
    auto page = parts.controller->webView();
    EXPECT_TRUE(page->contextMenuItemsForElement({}).empty());
    EXPECT_FALSE(page->changeSelection(platform::DomRange{}, false));
    parts.window->close();
}

// No poll window is open here, so the evaluator and the default function both give nullopt.
TEST_F(WebViewControllerTest, TheBridgeGivesNothingWithoutAnOpenPollWindow) {
    EXPECT_EQ(JavaScriptEvaluator().evaluateJavaScriptSync("1 + 1"), std::nullopt);
    EXPECT_EQ(JavaScriptEvaluator::defaultStringByEvaluatingJavaScript(), std::nullopt);
}

} // namespace
} // namespace velmora

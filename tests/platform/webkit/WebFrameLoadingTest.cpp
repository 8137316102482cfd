// Frame loading on the manual dispatch backend: callback order per frame, sub-frames finishing
// before their parent, failures before and after commit, and evaluation when frames are gone.
#include "platform/dispatch/DispatchBackend.h"
#include "platform/network/UrlErrorCode.h"
#include "platform/network/UrlLoadResult.h"
#include "platform/webkit/InMemoryPageLoader.h"
#include "platform/webkit/WebFrame.h"
#include "platform/webkit/WebView.h"
#include "tests/platform/desktop/TraceCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace platform {
namespace {

// The URL of the committed page, or of the provisional load with `provisionalFirst`.
std::string frameUrl(WebFrame& frame, bool provisionalFirst = false) {
    // With provisionalFirst the in-flight load's source wins if there is one; otherwise the
    // committed source is used, and either way the next line falls back to the other when the
    // first choice is null.
    auto source = provisionalFirst && frame.provisionalDataSource() ? frame.provisionalDataSource() : frame.dataSource();
    if (!source) source = frame.provisionalDataSource();
    // "?" stands in when the frame has no source or the request has no URL, so a missing source
    // shows up in the recorded event text.
    return source && source->request().url ? source->request().url->absoluteString() : "?";
}

// Records "<event> <url>" for every callback.
class RecordingDelegate : public WebFrameLoadDelegate {
public:
    // At start the new page is not committed yet, and the committed source may still be the
    // previous page, so the provisional URL is the one recorded.
    void didStartProvisionalLoad(WebView&, WebFrame& frame) override { events.push_back("start " + frameUrl(frame, true)); }
    void didCommitLoad(WebView&, WebFrame& frame) override { events.push_back("commit " + frameUrl(frame)); }
    void didFinishDocumentLoad(WebView&, WebFrame& frame) override {
        events.push_back("document " + frameUrl(frame));
        // Only the main frame, which has no parent, records whether the page's scripts had defined
        // ready; child frames would otherwise overwrite it. "none" is recorded when the frame
        // gives no result at all.
        if (!frame.parentFrame()) scriptStateAtDocumentLoad = frame.stringByEvaluatingJavaScript("typeof ready").value_or("none");
    }
    void didFinishLoad(WebView&, WebFrame& frame) override { events.push_back("finish " + frameUrl(frame)); }
    void didFailProvisionalLoad(WebView&, const Error& error, WebFrame& frame) override {
        auto provisional = frame.provisionalDataSource();
        // " committed" marks a frame that still shows an earlier committed page while its new load
        // failed.
        events.push_back("failProvisional " + std::to_string(error.code()) + " " +
                         (provisional ? provisional->request().url->absoluteString() : "none") +
                         (frame.dataSource() ? " committed" : ""));
        // The failing URL is read from the error's user info and left empty if the key is absent.
        failingUrl = error.userInfo().get(NSErrorFailingURLStringKey).stringValue().value_or("");
    }
    void didFailLoad(WebView&, const Error& error, WebFrame& frame) override {
        events.push_back("fail " + std::to_string(error.code()) + " " + frameUrl(frame));
    }

    // Events are appended in callback order, so tests compare whole sequences or positions within
    // it.
    std::vector<std::string> events;
    std::string failingUrl;
    std::string scriptStateAtDocumentLoad;
};

class WebFrameLoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With the manual backend nothing queued runs until runUntilIdle or advance, so the tests
        // control exactly when callbacks arrive.
        dispatch::useManualBackend();
        view = std::make_shared<WebView>();
        view->setPageLoader(loader);
        view->setFrameLoadDelegate(delegate);
    }

    // Only starts the load; every callback waits for the dispatch backend to run.
    void load(const std::string& url) { view->mainFrame()->load(UrlRequest(Url::parse(url))); }

    TraceCapture trace;
    std::shared_ptr<InMemoryPageLoader> loader = std::make_shared<InMemoryPageLoader>();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<WebView> view;
};

TEST_F(WebFrameLoadingTest, LoadIsAsynchronousAndCommittedSourceAppearsOnlyAtCommit) {
    loader->addPage("https://a.test/", "<title>A</title>");
    loader->hold("https://a.test/");
    load("https://a.test/");
    auto frame = view->mainFrame();
    // Straight after load the provisional source already exists, yet no callback has been made and
    // nothing is committed.
    EXPECT_TRUE(delegate->events.empty());
    EXPECT_EQ(frame->dataSource(), nullptr);
    ASSERT_NE(frame->provisionalDataSource(), nullptr);
    // The held page gives no response, so dispatching delivers only the start callback.
    dispatch::runUntilIdle();
    EXPECT_EQ(delegate->events, std::vector<std::string>{"start https://a.test/"});
    EXPECT_EQ(frame->dataSource(), nullptr);
    // Releasing the page lets it complete: commit, document and finish follow in that order, and
    // the provisional source is cleared.
    loader->release("https://a.test/");
    dispatch::runUntilIdle();
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"start https://a.test/", "commit https://a.test/",
                                                          "document https://a.test/", "finish https://a.test/"}));
    EXPECT_EQ(frame->provisionalDataSource(), nullptr);
    EXPECT_EQ(view->mainFrameTitle(), "A");
    EXPECT_TRUE(trace.contains("page: loaded https://a.test/ \"A\""));
}

TEST_F(WebFrameLoadingTest, TwoSubFramesFinishBeforeTheMainFrame) {
    // The second frame tag is uppercase, single-quoted and never closed, yet it still makes a
    // child; "/one" resolves against a.test.
    loader->addPage("https://a.test/poll", R"(<iframe src="/one"></iframe><p>x</p><IFRAME SRC='https://b.test/two'>)");
    loader->addPage("https://a.test/one", "<script>var one = 1;</script>");
    loader->addPage("https://b.test/two", "two");
    load("https://a.test/poll");
    dispatch::runUntilIdle();

    const auto& events = delegate->events;
    // rfind with position 0 tests for the "finish" prefix; the three finishes are the two children
    // and the main frame, which comes last.
    ASSERT_EQ(std::count_if(events.begin(), events.end(), [](auto& e) { return e.rfind("finish", 0) == 0; }), 3);
    EXPECT_EQ(events.back(), "finish https://a.test/poll");
    const auto position = [&](const std::string& event) { return std::find(events.begin(), events.end(), event) - events.begin(); };
    for (const char* child : {"https://a.test/one", "https://b.test/two"}) {
        const std::string url = child;
        // A child frame starts only after its parent has committed.
        EXPECT_LT(position("commit https://a.test/poll"), position("start " + url));
        EXPECT_LT(position("start " + url), position("commit " + url));
        EXPECT_LT(position("commit " + url), position("finish " + url));
    }
    auto children = view->mainFrame()->childFrames();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->parentFrame(), view->mainFrame());
    EXPECT_EQ(children[0]->stringByEvaluatingJavaScript("one"), "1");
    // The main frame's page has no such variable: one context per frame.
    EXPECT_EQ(view->stringByEvaluatingJavaScript("typeof one"), "undefined");
}

TEST_F(WebFrameLoadingTest, DocumentLoadIsToldOncePerLoadAfterItsScriptsAndNeverWaitsForItsFrames) {
    loader->addPage("https://a.test/poll", R"(<script>var ready = true;</script><iframe src="/never"></iframe>)"
                                           R"(<iframe src="/quick"></iframe>)");
    loader->addPage("https://a.test/never", "never arrives");
    loader->addPage("https://a.test/quick", "quick");
    // Never released here, so that frame stays provisional for the rest of the test.
    loader->hold("https://a.test/never");  // a frame whose server never answers
    load("https://a.test/poll");
    dispatch::runUntilIdle();

    const auto& events = delegate->events;
    const auto position = [&](const std::string& event) { return std::find(events.begin(), events.end(), event) - events.begin(); };
    EXPECT_EQ(std::count(events.begin(), events.end(), "document https://a.test/poll"), 1);
    // The document event follows the commit with nothing in between, and by then the page's
    // scripts have already run.
    EXPECT_EQ(position("document https://a.test/poll"), position("commit https://a.test/poll") + 1);
    EXPECT_LT(position("document https://a.test/poll"), position("start https://a.test/never"));
    EXPECT_EQ(delegate->scriptStateAtDocumentLoad, "boolean");  // the page's scripts had run
    EXPECT_LT(position("document https://a.test/quick"), position("finish https://a.test/quick"));
    // position returns events.size() when an event is absent, so these lines check that the main
    // frame never finishes and the held frame never reaches its document while it waits, leaving
    // the view still loading.
    EXPECT_EQ(position("finish https://a.test/poll"), static_cast<std::ptrdiff_t>(events.size()));
    EXPECT_EQ(position("document https://a.test/never"), static_cast<std::ptrdiff_t>(events.size()));
    EXPECT_TRUE(view->isLoading());

    // A page loaded again is told again, once.
    load("https://a.test/poll");
    dispatch::runUntilIdle();
    EXPECT_EQ(std::count(events.begin(), events.end(), "document https://a.test/poll"), 2);
}

TEST_F(WebFrameLoadingTest, FailingSubFrameStillLetsTheMainFrameFinish) {
    // "/gone" has no page in the loader; its provisional failure, code -1003, still lets the main
    // frame finish.
    loader->addPage("https://a.test/", R"(<iframe src="/gone"></iframe>)");
    load("https://a.test/");
    dispatch::runUntilIdle();
    EXPECT_EQ(delegate->events, (std::vector<std::string>{
                                    "start https://a.test/", "commit https://a.test/", "document https://a.test/",
                                    "start https://a.test/gone",
                                    "failProvisional -1003 https://a.test/gone", "finish https://a.test/"}));
}

TEST_F(WebFrameLoadingTest, FailedProvisionalLoadNamesTheFailedRequestNotTheCommittedPage) {
    loader->addPage("https://a.test/first", "first");
    loader->addFailure("https://a.test/second", UrlErrorCode::notConnectedToInternet);
    load("https://a.test/first");
    dispatch::runUntilIdle();
    delegate->events.clear();
    load("https://a.test/second");
    dispatch::runUntilIdle();
    // The first page stays committed, so the failure carries " committed" while naming the second
    // request.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"start https://a.test/second",
                                                          "failProvisional -1009 https://a.test/second committed"}));
    EXPECT_EQ(delegate->failingUrl, "https://a.test/second");
    EXPECT_EQ(view->mainFrame()->provisionalDataSource(), nullptr);
    EXPECT_EQ(view->mainFrameUrl()->absoluteString(), "https://a.test/first");
    EXPECT_TRUE(trace.contains("page: failed https://a.test/second (NSURLErrorDomain -1009)"));
}

TEST_F(WebFrameLoadingTest, TransferBrokenAfterTheResponseCommitsThenFails) {
    class BrokenLoader : public WebPageLoader {
    public:
        // Completes at once with a failure that still carries a 200 response and data, so the
        // frame commits on the response and then fails with -1005. The returned cancel does
        // nothing.
        Cancel start(const UrlRequest& request, Completion completion) override {
            auto result = UrlLoadResult::failure(UrlErrorCode::networkConnectionLost, request.url);
            result.response = HttpUrlResponse{request.url, 200, {}, "text/html"};
            result.data = "<script>var ran = true;</script>";
            completion(std::move(result));
            return [] {};
        }
    };
    view->setPageLoader(std::make_shared<BrokenLoader>());
    load("https://a.test/");
    dispatch::runUntilIdle();
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"start https://a.test/", "commit https://a.test/",
                                                          "fail -1005 https://a.test/"}));
    // The body's script never ran, since the transfer failed after commit.
    EXPECT_EQ(view->stringByEvaluatingJavaScript("typeof ran"), "undefined");
}

TEST_F(WebFrameLoadingTest, NewLoadCancelsTheProvisionalOneFirst) {
    loader->addPage("https://a.test/1", "1");
    loader->addPage("https://a.test/2", "2");
    loader->hold("https://a.test/1");
    load("https://a.test/1");
    dispatch::runUntilIdle();
    // The new load first fails the held one with -999 and only then starts; releasing the old page
    // afterwards adds no events.
    load("https://a.test/2");
    dispatch::runUntilIdle();
    loader->release("https://a.test/1");
    dispatch::runUntilIdle();
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"start https://a.test/1", "failProvisional -999 https://a.test/1",
                                                          "start https://a.test/2", "commit https://a.test/2",
                                                          "document https://a.test/2", "finish https://a.test/2"}));
}

TEST_F(WebFrameLoadingTest, ProvisionalLoadTimesOutAfterSixtySeconds) {
    loader->addPage("https://slow.test/", "late");
    loader->hold("https://slow.test/");
    load("https://slow.test/");
    // Advances the manual clock: at 59.9 seconds the load is still waiting, and after another 0.2
    // seconds, 60.1 in all, it fails with -1001.
    dispatch::advance(59.9);
    EXPECT_EQ(delegate->events, std::vector<std::string>{"start https://slow.test/"});
    dispatch::advance(0.2);
    EXPECT_EQ(delegate->events.back(), "failProvisional -1001 https://slow.test/");
    loader->release("https://slow.test/");
    dispatch::runUntilIdle();
    // The late release adds nothing: the events are still just start and the timeout failure.
    EXPECT_EQ(delegate->events.size(), 2u);
}

TEST_F(WebFrameLoadingTest, PageThatFramesItselfMakesNoEndlessFrames) {
    // Both the relative "/" and the absolute URL name the page itself, so neither makes a child
    // and the page still finishes.
    loader->addPage("https://a.test/", R"(<iframe src="/"></iframe><iframe src="https://a.test/"></iframe>)");
    load("https://a.test/");
    dispatch::runUntilIdle();
    EXPECT_TRUE(view->mainFrame()->childFrames().empty());
    EXPECT_EQ(delegate->events.back(), "finish https://a.test/");
}

TEST_F(WebFrameLoadingTest, PageScriptThatLoopsForeverDoesNotHangTheLoad) {
    loader->addPage("https://a.test/", "<script>var before = 'ran';</script><script>while (true) {}</script>");
    load("https://a.test/");
    dispatch::runUntilIdle();
    EXPECT_EQ(delegate->events.back(), "finish https://a.test/");
    EXPECT_EQ(view->stringByEvaluatingJavaScript("before"), "ran");
    // A looping evaluation on the finished page is stopped and gives "".
    EXPECT_EQ(view->stringByEvaluatingJavaScript("while (true) {}"), "");
}

TEST_F(WebFrameLoadingTest, EvaluationGivesNoneOnlyWhenTheFrameIsGone) {
    // Before any load, evaluation runs on an empty page and still gives "2".
    EXPECT_EQ(view->stringByEvaluatingJavaScript("1 + 1"), "2");  // an empty page before any load
    loader->addPage("https://a.test/", R"(<iframe src="/child"></iframe>)");
    loader->addPage("https://a.test/child", "<script>function hook() { return true; }</script>");
    load("https://a.test/");
    dispatch::runUntilIdle();
    auto child = view->mainFrame()->childFrames().at(0);
    EXPECT_EQ(child->stringByEvaluatingJavaScript("hook()"), "true");
    // Loading the child's URL into the main frame replaces the page, so the old child frame no
    // longer exists and gives nullopt.
    load("https://a.test/child");  // the old child frame goes with the page that made it
    dispatch::runUntilIdle();
    EXPECT_EQ(child->stringByEvaluatingJavaScript("1"), std::nullopt);
    view->close();
    // After close both evaluation and mainFrame give nothing.
    EXPECT_EQ(view->stringByEvaluatingJavaScript("1"), std::nullopt);
    EXPECT_EQ(view->mainFrame(), nullptr);
}

TEST_F(WebFrameLoadingTest, ClosedViewTellsNobodyAboutLoadsInFlight) {
    loader->addPage("https://a.test/", "a");
    load("https://a.test/");
    // Closed before the queued work runs, so not even the start callback is made.
    view->close();
    dispatch::runUntilIdle();
    EXPECT_TRUE(delegate->events.empty());
}

TEST_F(WebFrameLoadingTest, DelegatesAreHeldWeakly) {
    loader->addPage("https://a.test/", "a");
    load("https://a.test/");
    // The view held the delegate only weakly, so resetting it leaves the view with none, while the
    // load still completes.
    delegate.reset();
    dispatch::runUntilIdle();
    EXPECT_EQ(view->frameLoadDelegate(), nullptr);
    EXPECT_FALSE(view->isLoading());
}

} // namespace
} // namespace platform

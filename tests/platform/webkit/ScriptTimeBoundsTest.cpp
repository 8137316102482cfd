// The total bounds on script time: one page's scripts (its frames' included) and a series of
// evaluations under one bound (an input event's hooks). Script time runs on a test clock that
// moves on at every reading, so a looping script uses up its time after a fixed number of the
// engine's checks, whatever the machine's speed.
#include "platform/dispatch/DispatchBackend.h"
#include "platform/webkit/InMemoryPageLoader.h"
#include "platform/webkit/JavaScriptContext.h"
#include "platform/webkit/ScriptTimeBudget.h"
#include "platform/webkit/WebFrame.h"
#include "platform/webkit/WebView.h"
#include "tests/platform/desktop/TraceCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

double steppingClock() {
    static double now = 0;  // main thread only
    return now += 0.02;
}

class ScriptTimeBoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dispatch::useManualBackend();
        JavaScriptContext::setClock(&steppingClock);
        view->setPageLoader(loader);
    }
    void TearDown() override { JavaScriptContext::setClock(nullptr); }

    void loadAndWait(const std::string& url) {
        view->mainFrame()->load(UrlRequest(Url::parse(url)));
        dispatch::runUntilIdle();
    }
    std::string evaluate(const std::string& script) { return view->stringByEvaluatingJavaScript(script).value_or("<none>"); }

    TraceCapture trace;
    std::shared_ptr<InMemoryPageLoader> loader = std::make_shared<InMemoryPageLoader>();
    std::shared_ptr<WebView> view = std::make_shared<WebView>();
};

std::string repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

TEST_F(ScriptTimeBoundsTest, FifteenLoopingScriptsAndTheirFramesShareOnePageBound) {
    const std::string looping = "<script>started = (typeof started === 'number' ? started : 0) + 1; while (true) {}</script>";
    loader->addPage("https://a.test/", repeated(looping, 15) + "<script>var late = 'ran';</script><iframe src=\"/frame\"></iframe>");
    loader->addPage("https://a.test/frame", "<script>var framed = 'ran';</script>");
    loadAndWait("https://a.test/");

    // The page and its frame finished; only the first script ran, for the page's whole bound.
    EXPECT_TRUE(trace.contains("page: loaded https://a.test/"));
    EXPECT_EQ(evaluate("started"), "1");
    EXPECT_EQ(evaluate("typeof late"), "undefined");
    ASSERT_EQ(view->mainFrame()->childFrames().size(), 1u);
    EXPECT_EQ(view->mainFrame()->childFrames()[0]->stringByEvaluatingJavaScript("typeof framed"), "undefined");
}

TEST_F(ScriptTimeBoundsTest, ManyShortScriptsAllRunAndEveryPageLoadHasItsOwnBound) {
    loader->addPage("https://a.test/", repeated("<script>count = (typeof count === 'number' ? count : 0) + 1;</script>", 15));
    loader->addPage("https://a.test/loop", "<script>while (true) {}</script><script>var after = 'ran';</script>");
    loadAndWait("https://a.test/loop");
    EXPECT_EQ(evaluate("typeof after"), "undefined");
    loadAndWait("https://a.test/");
    EXPECT_EQ(evaluate("count"), "15");
}

TEST_F(ScriptTimeBoundsTest, EvaluationsUnderOneBoundShareItAndRunAgainOnceItIsReleased) {
    loader->addPage("https://a.test/", "<script>var calls = 0; function hook() { calls++; while (true) {} }</script>");
    loadAndWait("https://a.test/");
    {
        const auto bound = view->boundEvaluations(ScriptTimeBudget::eventSeconds);
        for (int hook = 0; hook < 4; ++hook) EXPECT_EQ(evaluate("hook()"), "");
        EXPECT_EQ(evaluate("calls"), "");  // spent: nothing runs, not even this
    }
    // The first hook used up the bound; the other three never ran.
    EXPECT_EQ(evaluate("calls"), "1");
    EXPECT_EQ(evaluate("hook()"), "");
    EXPECT_EQ(evaluate("calls"), "2");
}

TEST_F(ScriptTimeBoundsTest, QuickEvaluationsUnderABoundAllRun) {
    loader->addPage("https://a.test/", "<script>var n = 0;</script>");
    loadAndWait("https://a.test/");
    const auto bound = view->boundEvaluations(ScriptTimeBudget::eventSeconds);
    for (int hook = 0; hook < 4; ++hook) evaluate("n++");
    EXPECT_EQ(evaluate("n"), "4");
}

} // namespace
} // namespace platform

// The bridge from a background thread while the main thread runs its loop (threaded backend):
// the evaluation runs on the main thread and gives the same text as there.
#include "framework/display/web/JavaScriptEvaluator.h"
#include "platform/desktop/Desktop.h"
#include "platform/dispatch/DispatchBackend.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/webkit/InMemoryPageLoader.h"
#include "platform/webkit/WebFrame.h"
#include "platform/webkit/WebView.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace velmora {
namespace {

TEST(JavaScriptBridgeThreadTest, ABackgroundCallerGetsTheMainThreadsResult) {
    platform::Desktop::install(platform::Desktop::makeDefault());
    auto pages = std::make_shared<platform::InMemoryPageLoader>();
    pages->addPage("https://slides.example/p", "<html><script>var answer = 6 * 7;</script></html>");
    auto view = std::make_shared<platform::WebView>(platform::Rect(0, 0, 100, 100));
    view->setPageLoader(pages);

    std::atomic<bool> touchedOffMain{false};
    // The provider hands out the view only on the main thread, as the default one reads the
    // manager's open set there.
    JavaScriptEvaluator evaluator([&]() -> std::optional<JavaScriptEvaluator::EvaluationFunction> {
        if (!platform::isMainThread()) touchedOffMain = true;
        return JavaScriptEvaluator::EvaluationFunction(
            [&](const std::optional<std::string>& script) { return view->stringByEvaluatingJavaScript(script.value_or("")); });
    });

    std::optional<std::string> onMain, offMain;
    std::thread caller;
    platform::DispatchQueue::main()->async([&] {
        view->mainFrame()->load(platform::UrlRequest(platform::Url::parse("https://slides.example/p")));
        caller = std::thread([&] {
            // Until the page has committed, "answer" is undefined and gives "".
            for (int attempt = 0; attempt < 100000 && offMain != std::optional<std::string>("42"); ++attempt) {
                offMain = evaluator.evaluateJavaScriptSync("answer");
                std::this_thread::yield();
            }
            platform::DispatchQueue::main()->async([&] {
                onMain = evaluator.evaluateJavaScriptSync("answer");
                platform::dispatch::stopMainLoop();
            });
        });
    });
    platform::dispatch::runMainLoop();
    caller.join();

    EXPECT_EQ(offMain, std::optional<std::string>("42"));
    EXPECT_EQ(onMain, offMain);
    EXPECT_FALSE(touchedOffMain.load());
    view->close();
}

} // namespace
} // namespace velmora

// The default provider of the JavaScript bridge: the web view of the poll window that is open now.
#include "framework/display/web/JavaScriptEvaluator.h"

#include "framework/core/app/VelmoraApp.h"
#include "framework/display/manager/PollWindowManagerProtocol.h"
#include "framework/display/web/WebViewControllerProtocol.h"
#include "platform/webkit/WebView.h"

namespace velmora {

std::optional<JavaScriptEvaluator::EvaluationFunction> JavaScriptEvaluator::defaultStringByEvaluatingJavaScript() {
    auto app = VelmoraApp::shared();
    auto manager = app ? app->pollWindowManager() : nullptr;
    auto set = manager ? manager->currentWindowSet() : nullptr;
    auto window = set ? set->velmoraWindow() : nullptr;
    auto controller = window ? window->webViewController() : nullptr;
    auto webView = controller ? controller->webView() : nullptr;
    if (!webView) return std::nullopt;
    // Weak: the function belongs to this window and never keeps its view alive.
    std::weak_ptr<platform::WebView> bound = webView;
    return EvaluationFunction([bound](const std::optional<std::string>& script) -> std::optional<std::string> {
        auto view = bound.lock();
        if (!view) return std::nullopt;
        return view->stringByEvaluatingJavaScript(script.value_or(std::string()));
    });
}

} // namespace velmora

/*
 * Runs script through the function the provider hands out, on the main thread: a call already
 * there evaluates directly, and any other thread waits on a synchronous dispatch to the main
 * queue.
 */
#include "framework/display/web/JavaScriptEvaluator.h"

#include "platform/dispatch/DispatchQueue.h"

namespace velmora {

JavaScriptEvaluator::JavaScriptEvaluator(Provider stringByEvaluatingJavaScript)
    : stringByEvaluatingJavaScript_(stringByEvaluatingJavaScript ? std::move(stringByEvaluatingJavaScript)
                                                                 : Provider(&defaultStringByEvaluatingJavaScript)) {}

std::optional<std::string> JavaScriptEvaluator::evaluateJavaScriptSync(const std::string& script) const {
    auto evaluate = [this, &script]() -> std::optional<std::string> {
        auto function = stringByEvaluatingJavaScript_();
        // A provider that gives none, or gives an empty function, yields none instead of calling
        // an empty std::function, which would throw.
        if (!function || !*function) return std::nullopt;
        return (*function)(script);
    };
    if (platform::isMainThread()) return evaluate();
    std::optional<std::string> result;
    platform::DispatchQueue::main()->sync([&] { result = evaluate(); });
    return result;
}

} // namespace velmora

#pragma once
// The JavaScript bridge. Each call asks the provider for an evaluation function (none when no
// poll page can be reached) and runs it on the main thread, so the web view is only ever touched
// there. Immutable; any thread, but never from a thread the main thread is waiting for.
#include "framework/display/web/JavaScriptEvaluatorProtocol.h"

#include <functional>
#include <optional>
#include <string>

namespace velmora {

class JavaScriptEvaluator final : public JavaScriptEvaluatorProtocol {
public:
    using EvaluationFunction = std::function<std::optional<std::string>(const std::optional<std::string>& script)>;
    using Provider = std::function<std::optional<EvaluationFunction>()>;

    // An empty provider takes defaultStringByEvaluatingJavaScript.
    explicit JavaScriptEvaluator(Provider stringByEvaluatingJavaScript = nullptr);

    // Evaluates in the web view of the open poll window: walks the application object, its poll
    // window manager, the open window set, its poll window and that window's web view controller
    // anew on every call. None when a step finds nothing. Main thread.
    static std::optional<EvaluationFunction> defaultStringByEvaluatingJavaScript();

    const Provider& stringByEvaluatingJavaScript() const { return stringByEvaluatingJavaScript_; }

    std::optional<std::string> evaluateJavaScriptSync(const std::string& script) const override;

private:
    const Provider stringByEvaluatingJavaScript_;
};

} // namespace velmora

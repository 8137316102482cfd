// The default provider of the JavaScript bridge: the web view of the poll window that is open now.
#include "framework/display/web/JavaScriptEvaluator.h"

namespace velmora {

std::optional<JavaScriptEvaluator::EvaluationFunction> JavaScriptEvaluator::defaultStringByEvaluatingJavaScript() {
    return std::nullopt;
}

} // namespace velmora

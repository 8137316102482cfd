#pragma once
// Runs script text in the poll page of the open poll window and gives back its result as text.
#include <optional>
#include <string>

namespace velmora {

class JavaScriptEvaluatorProtocol {
public:
    JavaScriptEvaluatorProtocol() = default;
    JavaScriptEvaluatorProtocol(const JavaScriptEvaluatorProtocol&) = delete;
    JavaScriptEvaluatorProtocol& operator=(const JavaScriptEvaluatorProtocol&) = delete;
    virtual ~JavaScriptEvaluatorProtocol() = default;

    // The page's value of the script as text; none when no poll page is there to ask. Any thread:
    // off the main thread it blocks until the main thread has evaluated it.
    virtual std::optional<std::string> evaluateJavaScriptSync(const std::string& script) const = 0;
};

} // namespace velmora

#pragma once
// One page's JavaScript global environment (Duktape, ES5). Every evaluation is bounded in time;
// a script that runs past the bound is stopped like a thrown exception. Main thread only.
#include <memory>
#include <optional>
#include <string>

namespace platform {

class JavaScriptContext {
public:
    JavaScriptContext();
    ~JavaScriptContext();
    JavaScriptContext(const JavaScriptContext&) = delete;
    JavaScriptContext& operator=(const JavaScriptContext&) = delete;

    // Runs the script; the result by the legacy rule: booleans, numbers and strings as text,
    // everything else (and errors, time-outs) "".
    std::string evaluate(const std::string& script);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace platform

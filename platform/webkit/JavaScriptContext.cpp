#include "platform/webkit/JavaScriptContext.h"

namespace platform {

struct JavaScriptContext::State {};

JavaScriptContext::JavaScriptContext() : state_(std::make_unique<State>()) {}
JavaScriptContext::~JavaScriptContext() = default;

std::string JavaScriptContext::evaluate(const std::string&) { return {}; }

} // namespace platform

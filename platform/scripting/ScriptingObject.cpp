/*
 * Default text accessors: each resolves a Value and, when it holds a string, copies that string
 * into a new shared immutable string. Subclasses may override them to share text instead.
 */
#include "platform/scripting/ScriptingObject.h"

namespace platform {
namespace {

// Null when the value holds no string; otherwise the extracted text is moved into the shared
// string.
std::shared_ptr<const std::string> textOf(const Value& value) {
    auto text = value.stringValue();
    return text ? std::make_shared<const std::string>(std::move(*text)) : nullptr;
}

}  // namespace

std::shared_ptr<const std::string> ScriptingObject::getText() const { return textOf(get()); }

std::shared_ptr<const std::string> ScriptingObject::textProperty(const std::string& name) const {
    return textOf(property(name));
}

}  // namespace platform

/*
 * Supplies the default text accessors, which copy a plain Value's string into a new shared string,
 * and the empty value that each member kind reads as on a gone object.
 */
#include "platform/desktop/ScriptingModel.h"

namespace platform {
namespace {

// A reference, a null value or any non-string Value gives null.
std::shared_ptr<const std::string> textOf(const ScriptingValue& value) {
    const auto* plain = std::get_if<Value>(&value);
    auto text = plain ? plain->stringValue() : std::nullopt;
    return text ? std::make_shared<const std::string>(std::move(*text)) : nullptr;
}

}  // namespace

std::shared_ptr<const std::string> ScriptingModel::getText(const ScriptingReference& reference) const {
    return textOf(get(reference));
}

std::shared_ptr<const std::string> ScriptingModel::textProperty(const ScriptingReference& reference,
                                                                const std::string& name) const {
    return textOf(property(reference, name));
}

Value ScriptingModel::emptyValue(MemberKind kind) {
    switch (kind) {
    case MemberKind::integer:
        return Value(0);
    case MemberKind::real:
        return Value(0.0);
    case MemberKind::boolean:
        return Value(false);
    case MemberKind::elements:
        return Value(Array{});
    // Text, URL, object and command kinds fall through to a default-constructed Value.
    case MemberKind::text:
    case MemberKind::url:
    case MemberKind::object:
    case MemberKind::command:
        break;
    }
    return Value();
}

}  // namespace platform

/*
 * Turns a timeline entry's JSON object into a FormAction and names it for the trace. kindNamed
 * recognizes the action name first, and parseFormAction then uses that kind to decide which keys
 * are allowed and which are required.
 */
#include "platform/desktop/FormAction.h"
#include "platform/desktop/FormActionEntry.h"

#include <nlohmann/json.hpp>

namespace platform {

std::optional<FormAction::Kind> FormAction::kindNamed(const std::string& action) {
    if (action == "typeText") return Kind::typeText;
    if (action == "leaveField") return Kind::leaveField;
    if (action == "choosePopUpItem") return Kind::choosePopUpItem;
    if (action == "pressButton") return Kind::pressButton;
    return std::nullopt;
}

std::optional<std::string> parseFormAction(FormAction::Kind kind, const nlohmann::json& entry, FormAction& into) {
    using Kind = FormAction::Kind;
    // The kind fixes the element key and whether there is a text key at all; leaveField and
    // pressButton take no text, so textKey is null for them.
    const char* elementKey = kind == Kind::choosePopUpItem ? "popUp" : kind == Kind::pressButton ? "button" : "field";
    const char* textKey = kind == Kind::typeText ? "text" : kind == Kind::choosePopUpItem ? "title" : nullptr;
    // Unknown keys are rejected before anything is read, so
    // {"action":"pressButton","button":"ok","text":"x"} fails with unknown key "text".
    for (const auto& item : entry.items()) {
        const auto& key = item.key();
        if (key != "at" && key != "action" && key != elementKey && (!textKey || key != textKey))
            return "unknown key \"" + key + "\"";
    }
    const auto take = [&](const char* key, std::string& out, bool required, bool isElement) -> std::optional<std::string> {
        auto found = entry.find(key);
        if (found == entry.end()) {
            if (required) return std::string("missing \"") + key + "\"";
            return std::nullopt;
        }
        if (!found->is_string()) return std::string(key) + ": expected a text";
        out = found->get<std::string>();
        // An element id may not be empty, but typed text or a pop-up title may be.
        if (out.empty() && isElement) return std::string(key) + ": expected an element id";
        return std::nullopt;
    };
    // into is reset before reading, so after an error it can hold a partly filled action.
    into = FormAction{};
    into.kind = kind;
    if (auto error = take(elementKey, into.element, kind != Kind::leaveField, true)) return error;
    if (textKey)
        if (auto error = take(textKey, into.text, true, false)) return error;
    return std::nullopt;
}

std::string FormAction::description() const {
    // With no element named (a leaveField without "field"), the edited field is named instead;
    // only typeText and choosePopUpItem append their quoted text.
    std::string shown = element.empty() ? "the edited field" : element;
    if (kind == Kind::typeText || kind == Kind::choosePopUpItem) shown += " \"" + text + "\"";
    return shown;
}

} // namespace platform

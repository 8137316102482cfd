#pragma once
// What a scenario does to the controls of our own windows, addressed by their interface-file
// element ids:
//
//   { "action": "typeText", "field": "<id>", "text": "..." }   types over the field's whole text
//   { "action": "leaveField", "field": "<id>" }                 leaves the field (ends its edit);
//                                                               without "field": whatever is edited
//   { "action": "choosePopUpItem", "popUp": "<id>", "title": "..." }
//   { "action": "pressButton", "button": "<id or title>" }      "close": a window's close button
//
// Any thread (a plain value).
#include <optional>
#include <string>

namespace platform {

struct FormAction {
    enum class Kind { typeText, leaveField, choosePopUpItem, pressButton };

    Kind kind = Kind::pressButton;
    std::string element;  // the element id (a button: id or title); empty: none named
    std::string text;     // typed text, or the pop-up item's title

    // Whether the timeline action name is one of these.
    static std::optional<Kind> kindNamed(const std::string& action);
    // "email \"ada@example.com\"", for the trace and the action's description.
    std::string description() const;
};

} // namespace platform

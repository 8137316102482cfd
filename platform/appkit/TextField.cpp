/*
 * Implements the field's editing cycle: typing or focus starts editing, and Return, Enter or
 * leaving first responder end it through validateEditing(), which runs the formatter and reports
 * to the delegate, whose answer decides whether editing ends. The editing flag is the shared
 * state; each caller clears it before validating and sets it back when the delegate refuses.
 */
#include "platform/appkit/TextField.h"

#include "platform/appkit/Event.h"
#include "platform/appkit/Formatter.h"
#include "platform/appkit/TextFieldDelegate.h"
#include "platform/appkit/Window.h"

namespace platform {

namespace {

// Reads an [r, g, b, a] array: [1, 0, 0, 1] gives Color{1, 0, 0, 1}, while three entries, or one
// that is not a number, give none.
std::optional<Color> colorFrom(const Value& value) {
    const auto* parts = value.arrayValue();
    if (!parts || parts->size() != 4) return std::nullopt;
    double numbers[4];
    for (std::size_t i = 0; i < 4; ++i) {
        auto number = (*parts)[i].doubleValue();
        if (!number) return std::nullopt;
        numbers[i] = *number;
    }
    return Color{numbers[0], numbers[1], numbers[2], numbers[3]};
}

} // namespace

bool TextField::typeText(const std::string& text) {
    if (!editable_ || !isEnabled() || isHiddenOrHasHiddenAncestor()) return false;
    auto keep = sharedAs<TextField>();
    if (auto owner = window()) {
        // A window that refuses the field leaves the text untouched; a field outside any window is
        // edited directly.
        if (owner->firstResponder() != keep && !owner->makeFirstResponder(keep)) return false;
    }
    // Set here as well because a field that was already first responder, or has no window, never
    // went through becomeFirstResponder().
    editing_ = true;
    stringValue_ = text;
    return true;
}

void TextField::keyDown(const std::shared_ptr<Event>& event) {
    if (!event || !editing_) return;
    const auto& characters = event->charactersIgnoringModifiers();
    if (!characters || (*characters != "\r" && *characters != "\x03")) return;
    editing_ = false;
    // A refused text leaves editing on, so the next Return or resign judges it again.
    if (!validateEditing()) editing_ = true;
}

bool TextField::becomeFirstResponder() {
    editing_ = true;
    return true;
}

bool TextField::resignFirstResponder() {
    if (!editing_) return true;
    // Cleared first so a delegate that moves the first responder again does not judge twice.
    editing_ = false;
    if (validateEditing()) return true;
    editing_ = true;
    return false;
}

bool TextField::validateEditing() {
    if (!formatter_) return true;
    // The delegate may drop the last other reference to this field.
    auto self = sharedAs<TextField>();
    auto formatter = formatter_;
    Value object;
    std::optional<std::string> error;
    const bool accepted = formatter->getObjectValue(object, stringValue_, error);
    auto listener = delegate_.lock();
    // With no delegate nothing can refuse, so editing ends even when the formatter rejected the
    // text.
    if (!listener) return true;
    if (accepted) return listener->control(self, object);
    return listener->control(self, stringValue_, error);
}

bool TextField::setOutlet(const std::string& name, const std::shared_ptr<Object>& object) {
    if (name != "delegate") return Control::setOutlet(name, object);
    auto listener = std::dynamic_pointer_cast<TextFieldDelegate>(object);
    // An object of another kind is refused and the earlier delegate stays.
    if (!listener) return false;
    delegate_ = listener;
    return true;
}

void TextField::applyInterfaceAttributes(const Dictionary& attributes) {
    Control::applyInterfaceAttributes(attributes);
    // Each attribute applies only when present and of the right type; otherwise the current value
    // stays.
    if (auto text = attributes.get("stringValue").stringValue()) stringValue_ = *text;
    if (auto placeholder = attributes.get("placeholder").stringValue()) placeholder_ = *placeholder;
    if (auto editable = attributes.get("editable").boolValue()) editable_ = *editable;
    if (auto color = colorFrom(attributes.get("backgroundColor"))) backgroundColor_ = color;
    if (auto color = colorFrom(attributes.get("textColor"))) textColor_ = color;
}

} // namespace platform

/*
 * Turns a mouse-down or a click from code into the control's action, and reads title and state
 * from interface attributes on top of those of the control.
 */
#include "platform/appkit/Button.h"


namespace platform {

bool Button::performClick(const std::shared_ptr<Object>&) {
    if (!isEnabled() || isHiddenOrHasHiddenAncestor()) return false;
    return sendAction();
}

void Button::mouseDown(const std::shared_ptr<Event>&) {
    // The event is not looked at, so any mouse-down counts as a click.
    performClick(nullptr);
}

void Button::applyInterfaceAttributes(const Dictionary& attributes) {
    Control::applyInterfaceAttributes(attributes);
    if (auto title = attributes.get("title").stringValue()) title_ = *title;
    if (auto state = attributes.get("state").intValue()) state_ = static_cast<int>(*state);
}

} // namespace platform

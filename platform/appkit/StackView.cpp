/*
 * Applies a stack's orientation from interface attributes on top of the base view's own
 * attributes.
 */
#include "platform/appkit/StackView.h"

namespace platform {

void StackView::applyInterfaceAttributes(const Dictionary& attributes) {
    View::applyInterfaceAttributes(attributes);
    // Any string other than "vertical" means horizontal; without a string the orientation stays as
    // it was.
    if (auto orientation = attributes.get("orientation").stringValue())
        orientation_ = *orientation == "vertical" ? Orientation::vertical : Orientation::horizontal;
}

} // namespace platform

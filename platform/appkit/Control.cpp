/*
 * Sends a control's action selector to its weakly held target when that target is a Responder, and
 * reads enabled and action from interface attributes.
 */
#include "platform/appkit/Control.h"

namespace platform {

bool Control::sendAction() {
    if (!action_ || action_->empty()) return false;
    // A target that has been destroyed, or that is not a Responder, gives false.
    auto receiver = std::dynamic_pointer_cast<Responder>(target_.lock());
    if (!receiver) return false;
    auto self = sharedAs<Object>();
    return receiver->tryToPerform(*action_, self);
}

void Control::applyInterfaceAttributes(const Dictionary& attributes) {
    View::applyInterfaceAttributes(attributes);
    if (auto enabled = attributes.get("enabled").boolValue()) enabled_ = *enabled;
    if (auto selector = attributes.get("action").stringValue()) action_ = *selector;
}

} // namespace platform

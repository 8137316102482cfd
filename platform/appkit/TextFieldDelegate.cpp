/*
 * Both defaults return true, so a delegate that overrides neither lets editing end whatever the
 * formatter decided.
 */
#include "platform/appkit/TextFieldDelegate.h"

namespace platform {

bool TextFieldDelegate::control(const std::shared_ptr<Control>&, const Value&) {
    return true;
}

bool TextFieldDelegate::control(const std::shared_ptr<Control>&, const std::string&, const std::optional<std::string>&) {
    return true;
}

} // namespace platform

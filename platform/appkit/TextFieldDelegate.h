#pragma once
// Hears how a text field's formatter judged the text when editing ended. Both return whether
// editing may end (the text is kept either way). Main thread only.
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {

class Control;

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;

    // The formatter accepted the text as `object`.
    virtual bool control(const std::shared_ptr<Control>& control, const Value& isValidObject);
    // The formatter refused `string`; its description of why, when it gave one.
    virtual bool control(const std::shared_ptr<Control>& control, const std::string& didFailToFormatString,
                         const std::optional<std::string>& errorDescription);
};

} // namespace platform

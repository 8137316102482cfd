#pragma once
// Turns a field's text into an object value and back. A text field with a formatter has its text
// judged when editing ends; the field's delegate hears the outcome. Main thread only.
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>

namespace platform {

class Formatter : public Object {
public:
    // True with `object` set when the text is acceptable; false, with `errorDescription` set (or
    // left empty), when it is not.
    virtual bool getObjectValue(Value& object, const std::string& string,
                                std::optional<std::string>& errorDescription) const = 0;
    // The text for an object value; none when the formatter cannot show it.
    virtual std::optional<std::string> string(const Value& object) const = 0;
};

} // namespace platform

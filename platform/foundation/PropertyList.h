#pragma once
// XML property lists (through pugixml): dict -> Dictionary, array -> Array, string -> text,
// integer -> integer, real -> real, true/false -> Boolean, date -> its text, data -> its base64
// text (blanks removed). Anything malformed (bad XML, an unknown element, a key without a value,
// a number that does not parse) gives none as a whole, never a part. Any thread.
#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {

class PropertyList {
public:
    static std::optional<Value> parse(std::string_view xml);
    static std::optional<Value> read(const std::string& path);

    // The XML text of `value` (URLs are written as their text). None when the value holds
    // something a property list cannot: null or an object, anywhere inside.
    static std::optional<std::string> serialize(const Value& value);
    // Writes atomically (temporary file + rename). False when the value cannot be serialised or
    // the file cannot be written.
    static bool write(const Value& value, const std::string& path);
};

} // namespace platform

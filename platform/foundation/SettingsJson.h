#pragma once
// The JSON form of a settings domain: one object, keys in insertion order. Booleans, integers,
// reals (always written with a fraction or exponent, so they read back as reals), text, arrays and
// dictionaries map to their JSON kinds. A URL is written as {"$url": "<absolute text>"}; so that
// no dictionary is mistaken for a URL, dictionary keys starting with "$" are written with one
// more "$" in front. Reading and writing cost time linear in the size of the text. A null member
// is dropped on reading (null removes a key); a real that does not fit a double makes the text
// unreadable. Any thread.
#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// None when the domain holds something JSON cannot: null, an object or a non-finite real.
std::optional<std::string> settingsToJson(const Dictionary& domain);
// Deeper nesting than this is neither written nor read (the file is outside input).
inline constexpr int maxSettingsDepth = 256;

// None when the text is not JSON (invalid UTF-8 or a NUL byte anywhere included), not one object,
// or nests deeper than maxSettingsDepth; `problem`, when given, then says which.
std::optional<Dictionary> settingsFromJson(std::string_view text, std::string* problem = nullptr);
// Whether `value` could be stored in a domain.
bool isStorableSetting(const Value& value);

} // namespace platform

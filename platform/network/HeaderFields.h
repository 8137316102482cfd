#pragma once
// Header fields as requests and responses keep them: names as written, looked up without regard
// to ASCII case, as HTTP compares field names. Any thread.
#include "platform/foundation/AsciiCase.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

using HeaderFields = std::map<std::string, std::string>;

// The value of the field named `name` in any letter case; none when there is no such field.
inline std::optional<std::string> headerValue(const HeaderFields& fields, std::string_view name) {
    const auto wanted = asciiLowercase(name);
    for (const auto& [key, value] : fields)
        if (key.size() == wanted.size() && asciiLowercase(key) == wanted) return value;
    return std::nullopt;
}

} // namespace platform

#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks), as HTTP Basic credentials
// need it. Pure functions; any thread.
#include <optional>
#include <string>
#include <string_view>

namespace platform::Base64 {

std::string encode(std::string_view bytes);
// None for text that is not canonical padded Base64 (wrong length, foreign characters,
// misplaced padding).
std::optional<std::string> decode(std::string_view text);

} // namespace platform::Base64

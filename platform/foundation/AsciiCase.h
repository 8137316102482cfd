#pragma once
// Case folding for protocol text (schemes, host names, header names, tag names), which is ASCII
// by definition: no locale is consulted and bytes outside ASCII stay as they are. Any thread.
#include <string>
#include <string_view>

namespace platform {

inline char asciiLowercase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string asciiLowercase(std::string_view text) {
    std::string out(text);
    for (auto& c : out) c = asciiLowercase(c);
    return out;
}

} // namespace platform

#pragma once
// Unicode-aware operations on UTF-8 text, as the platform's string type offers them: length in
// user-perceived characters and case mapping. Malformed UTF-8 reads as U+FFFD. Pure functions;
// any thread.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::unicode {

// The number of grapheme clusters (what a person counts as characters; white space counts).
std::int64_t characterCount(std::string_view text);

// Upper case by the language-neutral rules (no locale's special cases), as `uppercaseString`.
std::string uppercased(std::string_view text);
// The same for UTF-16 text, such as a keyboard layout produces; the result is UTF-8.
std::string uppercased(std::u16string_view text);

// Lower case by the rules of the process's current locale, as `lowercaseStringWithLocale:` with
// the current locale.
std::string localizedLowercased(std::string_view text);

} // namespace platform::unicode

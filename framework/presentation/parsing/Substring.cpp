/*
 * Implements substring with two independent searches over the whole text, then a range check
 * between them.
 */
#include "framework/presentation/parsing/Substring.h"

namespace velmora {

std::optional<std::string> substring(std::string_view text, std::string_view betweenPrefix,
                                     std::string_view andSuffix) {
    const auto prefixStart = text.find(betweenPrefix);
    if (prefixStart == std::string_view::npos) return std::nullopt;
    const auto suffixStart = text.find(andSuffix);
    if (suffixStart == std::string_view::npos) return std::nullopt;
    const auto prefixEnd = prefixStart + betweenPrefix.size();
    // Example: in "a]b[c" with "[" and "]", the suffix at 1 lies before the prefix end at 4,
    // giving none; in "x[ab]y" the result is "ab".
    if (suffixStart < prefixEnd) return std::nullopt;
    return std::string(text.substr(prefixEnd, suffixStart - prefixEnd));
}

} // namespace velmora

#pragma once
// The text between the first occurrence of a prefix and the first occurrence of a suffix.
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// Both occurrences are searched from the start of the whole text, case-sensitively. None when
// either is missing or when the suffix starts before the prefix ends; the text in between is
// returned unchanged (empty when the suffix follows the prefix directly).
std::optional<std::string> substring(std::string_view text, std::string_view betweenPrefix,
                                     std::string_view andSuffix);

} // namespace velmora

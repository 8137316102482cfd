/*
 * Compiles a pattern once with ICU and matches it against UTF-8 text. Each call converts the text
 * to an ICU string and makes a fresh matcher, so the shared pattern is only read.
 */
#include "platform/foundation/RegularExpression.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <cstdint>

namespace platform {

// A compiled ICU pattern is immutable; each match makes its own matcher, so sharing is safe.
struct RegularExpression::Compiled {
    std::unique_ptr<const icu::RegexPattern> pattern;
};

std::shared_ptr<const RegularExpression> RegularExpression::make(std::string_view pattern) {
    // ICU takes 32-bit lengths, so a longer pattern is refused rather than cut short.
    if (pattern.size() > static_cast<std::size_t>(INT32_MAX)) return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    std::unique_ptr<const icu::RegexPattern> compiled(icu::RegexPattern::compile(
        icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size()))), 0,
        parseError, status));
    if (U_FAILURE(status) || !compiled) return nullptr;
    // Built with new because the constructor is private and std::make_shared could not call it.
    return std::shared_ptr<const RegularExpression>(new RegularExpression(
        std::string(pattern), std::make_unique<const Compiled>(Compiled{std::move(compiled)})));
}

RegularExpression::RegularExpression(std::string pattern, std::unique_ptr<const Compiled> compiled)
    : pattern_(std::move(pattern)), compiled_(std::move(compiled)) {}

// Defined here, where Compiled is complete, since unique_ptr has to destroy it.
RegularExpression::~RegularExpression() = default;

bool RegularExpression::matchesWholeText(std::string_view text) const {
    // ICU counts in 32-bit lengths; no text that long is worth matching.
    if (text.size() > static_cast<std::size_t>(INT32_MAX)) return false;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString subject =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(subject, status));
    if (U_FAILURE(status) || !matcher) return false;
    // matches() needs the whole text to match, unlike find(): the pattern "a" does not match "ab".
    const bool whole = matcher->matches(status);
    return U_SUCCESS(status) && whole;
}

} // namespace platform

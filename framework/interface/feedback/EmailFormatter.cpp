#include "framework/interface/feedback/EmailFormatter.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace velmora {

namespace {

// Compiled once: a pattern is immutable and may be shared by matchers on any thread.
std::shared_ptr<const icu::RegexPattern> compiledEmailPattern() {
    static const std::shared_ptr<const icu::RegexPattern> compiled = [] {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError{};
        std::shared_ptr<const icu::RegexPattern> made(
            icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(EmailFormatter::pattern), 0, parseError, status));
        return U_SUCCESS(status) ? made : nullptr;
    }();
    return compiled;
}

} // namespace

EmailFormatter::EmailFormatter() : emailTest(compiledEmailPattern()) {}

bool EmailFormatter::matches(const std::string& text) const {
    if (!emailTest) return false;
    UErrorCode status = U_ZERO_ERROR;
    // Malformed UTF-8 becomes U+FFFD, which the rule never accepts.
    const icu::UnicodeString subject = icu::UnicodeString::fromUTF8(text);
    std::unique_ptr<icu::RegexMatcher> matcher(emailTest->matcher(subject, status));
    if (U_FAILURE(status) || !matcher) return false;
    const bool whole = matcher->matches(status);
    return U_SUCCESS(status) && whole;
}

bool EmailFormatter::getObjectValue(platform::Value& object, const std::string& string,
                                    std::optional<std::string>& errorDescription) const {
    if (matches(string)) {
        object = platform::Value(string);
        return true;
    }
    errorDescription = errorText;
    return false;
}

std::optional<std::string> EmailFormatter::string(const platform::Value& object) const {
    return object.stringValue();
}

} // namespace velmora

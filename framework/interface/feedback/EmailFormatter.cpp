/*
 * Checks text against EmailFormatter::pattern using one regular expression compiled once per
 * process and shared by every formatter. getObjectValue accepts a string only when the whole text
 * matches, and otherwise reports errorText. string hands back the value's string form.
 */
#include "framework/interface/feedback/EmailFormatter.h"

namespace velmora {

namespace {

// Compiled once: the rule is immutable and may be shared by formatters on any thread.
std::shared_ptr<const platform::RegularExpression> compiledEmailPattern() {
    // A function-local static is initialised once and thread-safely, so every formatter gets the
    // same compiled object.
    static const auto compiled = platform::RegularExpression::make(EmailFormatter::pattern);
    return compiled;
}

} // namespace

EmailFormatter::EmailFormatter() : emailTest(compiledEmailPattern()) {}

bool EmailFormatter::matches(const std::string& text) const {
    // Without a compiled rule every text is refused.
    return emailTest && emailTest->matchesWholeText(text);
}

bool EmailFormatter::getObjectValue(platform::Value& object, const std::string& string,
                                    std::optional<std::string>& errorDescription) const {
    // On success the value is the unchanged input string; on failure the value is left untouched
    // and only the error is set.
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

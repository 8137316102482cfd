/*
 * Implements the minimum-length formatter. Text is counted in grapheme clusters and becomes a
 * string value when it is long enough; otherwise it is refused with the fixed error message.
 */
#include "framework/interface/feedback/StringFormatter.h"

#include "platform/foundation/UnicodeText.h"

namespace velmora {

StringFormatter::StringFormatter(std::int64_t minimumLength_, std::string errorMessage_)
    : minimumLength(minimumLength_), errorMessage(std::move(errorMessage_)) {}

std::int64_t StringFormatter::characterCount(const std::string& text) {
    return platform::unicode::characterCount(text);
}

bool StringFormatter::getObjectValue(platform::Value& object, const std::string& string,
                                     std::optional<std::string>& errorDescription) const {
    // The check is inclusive. With a minimum of 5, "abcd" (4 clusters) is refused and fills
    // errorDescription, while "abcde" passes.
    if (characterCount(string) >= minimumLength) {
        object = platform::Value(string);
        return true;
    }
    errorDescription = errorMessage;
    return false;
}

std::optional<std::string> StringFormatter::string(const platform::Value& object) const {
    return object.stringValue();
}

} // namespace velmora

#include "framework/interface/feedback/StringFormatter.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace velmora {

StringFormatter::StringFormatter(std::int64_t minimumLength_, std::string errorMessage_)
    : minimumLength(minimumLength_), errorMessage(std::move(errorMessage_)) {}

std::int64_t StringFormatter::characterCount(const std::string& text) {
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    if (unicode.isEmpty()) return 0;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !characters) return unicode.countChar32();
    characters->setText(unicode);
    std::int64_t count = 0;
    for (auto boundary = characters->next(); boundary != icu::BreakIterator::DONE; boundary = characters->next()) ++count;
    return count;
}

bool StringFormatter::getObjectValue(platform::Value& object, const std::string& string,
                                     std::optional<std::string>& errorDescription) const {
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

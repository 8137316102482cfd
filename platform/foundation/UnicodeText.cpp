/*
 * Each function converts its UTF-8 or UTF-16 input into an ICU UnicodeString, does the work there,
 * and converts the result back to UTF-8. Grapheme counting uses a root-locale character break
 * iterator, upper-casing the root locale, and lower-casing the process's default locale.
 */
#include "platform/foundation/UnicodeText.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace platform::unicode {

namespace {

// ICU counts in 32-bit lengths: longer text is cut there rather than wrapped round.
icu::UnicodeString fromUtf8(std::string_view text) {
    const auto length = static_cast<int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), length));
}

std::string toUtf8(const icu::UnicodeString& text) {
    std::string result;
    text.toUTF8String(result);
    return result;
}

} // namespace

std::int64_t characterCount(std::string_view text) {
    const icu::UnicodeString unicode = fromUtf8(text);
    if (unicode.isEmpty()) return 0;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // Without a break iterator this falls back to counting code points, so a letter followed by a
    // combining accent then counts as two.
    if (U_FAILURE(status) || !characters) return unicode.countChar32();
    characters->setText(unicode);
    std::int64_t count = 0;
    // After setText the iterator stands at the first boundary, and each next() yields one more
    // boundary until DONE, so the count is the number of clusters: "e" plus a combining acute
    // gives 1.
    for (auto boundary = characters->next(); boundary != icu::BreakIterator::DONE; boundary = characters->next()) ++count;
    return count;
}

std::string uppercased(std::string_view text) {
    icu::UnicodeString unicode = fromUtf8(text);
    return toUtf8(unicode.toUpper(icu::Locale::getRoot()));
}

std::string uppercased(std::u16string_view text) {
    const auto length = static_cast<int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
    icu::UnicodeString unicode(text.data(), length);
    return toUtf8(unicode.toUpper(icu::Locale::getRoot()));
}

std::string localizedLowercased(std::string_view text) {
    icu::UnicodeString unicode = fromUtf8(text);
    // getDefault() is the process's default locale, so the same text can lower-case differently
    // in, say, a Turkish locale (dotted and dotless i).
    return toUtf8(unicode.toLower(icu::Locale::getDefault()));
}

} // namespace platform::unicode

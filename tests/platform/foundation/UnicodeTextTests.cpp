/*
 * Tests the unicode helpers and RegularExpression. Character counts are by user-perceived
 * character, with each malformed byte counting as one. Uppercasing ignores locale rules and
 * replaces malformed input, lowercasing works on UTF-8, and a regular expression matches only when
 * it covers the whole text, while a pattern that does not compile gives null.
 */
#include "platform/foundation/UnicodeText.h"
#include "platform/foundation/RegularExpression.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(UnicodeText, CountsUserPerceivedCharacters) {
    struct Case {
        const char* text;
        std::int64_t count;
    };
    // Multi-code-point sequences such as the combining pair, the skin-tone pair and the flag each
    // count once, and so does CRLF.
    const Case cases[] = {
        {"", 0},
        {"     ", 5},
        {"abc\n", 4},
        {"e\xCC\x81", 1},                                  // e + combining acute
        {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 1},           // thumbs up + skin tone
        {"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", 1},           // flag: two regional indicators
        {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 3},
        {"\r\n", 1},
        {"a\xFF" "b", 3},                                  // a malformed byte counts as one
    };
    for (const auto& c : cases) EXPECT_EQ(unicode::characterCount(c.text), c.count) << c.text;
}

TEST(UnicodeText, UppercasesWithoutLocaleRules) {
    EXPECT_EQ(unicode::uppercased("a\xC3\x9F" "i"), "ASSI");          // ß becomes SS; i stays I, never İ
    EXPECT_EQ(unicode::uppercased(std::u16string(u"\u00e9a")), "\xC3\x89" "A");
    EXPECT_EQ(unicode::uppercased(std::u16string(u"")), "");
    // A lone invalid byte is replaced, not dropped or passed through.
    EXPECT_EQ(unicode::uppercased("\xFF"), "\xEF\xBF\xBD");
}

TEST(UnicodeText, LowercasesUtf8Text) {
    EXPECT_EQ(unicode::localizedLowercased("TRUE"), "true");
    EXPECT_EQ(unicode::localizedLowercased("\xC3\x89T\xC3\x89"), "\xC3\xA9t\xC3\xA9");
}

TEST(RegularExpression, MatchesTheWholeTextOnly) {
    const auto expression = RegularExpression::make("[a-z]+@[a-z]+\\.[a-z]{2,}");
    ASSERT_NE(expression, nullptr);
    EXPECT_EQ(expression->pattern(), "[a-z]+@[a-z]+\\.[a-z]{2,}");
    EXPECT_TRUE(expression->matchesWholeText("ada@example.org"));
    // Leading or trailing text, including a final newline, makes a partial match fail, and an
    // invalid byte makes the match fail instead of being skipped.
    for (const char* text : {"", " ada@example.org", "ada@example.org\n", "x ada@example.org", "ada@example.o",
                             "ad\xFF" "a@example.org"}) {
        EXPECT_FALSE(expression->matchesWholeText(text)) << text;
    }
    // + repeats the whole two-byte character and not just its last byte, so the pattern works on
    // characters.
    EXPECT_TRUE(RegularExpression::make("\xC3\xA9+")->matchesWholeText("\xC3\xA9\xC3\xA9"));
}

TEST(RegularExpression, APatternThatDoesNotCompileGivesNone) {
    // An unclosed class and an unfinished named group both fail to compile; make returns nullptr
    // rather than throwing.
    EXPECT_EQ(RegularExpression::make("[a-"), nullptr);
    EXPECT_EQ(RegularExpression::make("(?<"), nullptr);
}

} // namespace
} // namespace platform

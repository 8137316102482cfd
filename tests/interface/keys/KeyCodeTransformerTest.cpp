// Display texts: the fixed names, and the current layout's characters upper-cased.
#include "framework/interface/keys/KeyCodeTransformer.h"

#include "KeyboardLayoutFixture.h"

#include <gtest/gtest.h>
#include <unicode/unistr.h>

#include <cstdint>

namespace velmora {
namespace {

using platform::EventModifierFlags;

// A key code with the exact UTF-8 text expected for it.
struct FixedName {
    std::int64_t keyCode;
    const char* text;
};

// Every key whose text no layout can change, with its exact bytes.
const std::vector<FixedName> fixedNames{
    {122, "F1"},     {120, "F2"},     {99, "F3"},      {118, "F4"},     {96, "F5"},      {97, "F6"},
    {98, "F7"},      {100, "F8"},     {101, "F9"},     {109, "F10"},    {103, "F11"},    {111, "F12"},
    {105, "F13"},    {107, "F14"},    {113, "F15"},    {106, "F16"},    {64, "F17"},     {79, "F18"},
    {80, "F19"},     {90, "F20"},     {49, "Space"},   {51, "\u232B"},  {117, "\u2326"}, {123, "\u2190"},
    {124, "\u2192"}, {126, "\u2191"}, {125, "\u2193"}, {119, "\u2198"}, {115, "\u2196"}, {53, "\u238B"},
    {121, "\u21DF"}, {116, "\u21DE"}, {36, "\u21A9"},  {76, "\u2305"},  {48, "\u21E5"},  {114, "?\u20DD"},
};

// Takes removeLayout and useLayout from the layout fixture to change the current layout within a
// test.
class KeyCodeTransformerTest : public KeyboardLayoutTest {};

TEST_F(KeyCodeTransformerTest, FixedNamesIgnoreModifiersAndLayout) {
    // 36 entries, six rows of six, so a dropped or added row is noticed.
    ASSERT_EQ(fixedNames.size(), 36u);
    const KeyCodeTransformer transformer;
    for (bool withLayout : {true, false}) {
        // The second pass runs with no layout; fixed names must not depend on one.
        if (!withLayout) removeLayout();
        for (const FixedName& name : fixedNames) {
            // Zero, a mix of bits, all bits set (-1) and the largest positive value: none may
            // change a fixed name.
            for (std::int64_t flags : {std::int64_t{0}, std::int64_t{0x1B00}, std::int64_t{-1}, INT64_MAX}) {
                EXPECT_EQ(transformer.transformValue(name.keyCode, flags), name.text)
                    << name.keyCode << " flags " << flags << " layout " << withLayout;
            }
            // The EventModifierFlags overload must give the same text as the integer one.
            EXPECT_EQ(transformer.transformValue(name.keyCode, EventModifierFlags{0x1E0000}), name.text);
            // The static lookup agrees with transformValue for every fixed key.
            EXPECT_EQ(KeyCodeTransformer::specialKeyText(name.keyCode), name.text);
        }
    }
}

TEST_F(KeyCodeTransformerTest, HelpIsTwoUtf16UnitsAndTheSymbolsOne) {
    for (const FixedName& name : fixedNames) {
        if (name.text[0] == 'F' || name.text[0] == 'S') continue; // "F1".."F20", "Space"
        // Length counts UTF-16 units after converting from UTF-8: key 114 is ? plus one more code
        // point, so two; each other symbol is one.
        const auto units = icu::UnicodeString::fromUTF8(name.text).length();
        EXPECT_EQ(units, name.keyCode == 114 ? 2 : 1) << name.keyCode;
    }
}

struct LayoutCase {
    const char* name;
    std::int64_t keyCode;
    std::int64_t carbonFlags;
    const char* text;
};

// Each case runs in its own KeyboardLayoutTest fixture.
class UsLayoutTextTest : public KeyboardLayoutTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(UsLayoutTextTest, ShowsTheLayoutsCharacterUpperCased) {
    const LayoutCase& c = GetParam();
    EXPECT_EQ(KeyCodeTransformer::shared().transformValue(c.keyCode, c.carbonFlags), c.text);
}

// Flags do not change the upper-cased text, keypad keys show their character, key 56, unmapped key
// 200 and the largest key code 65535 show nothing, and flags up to 0xFFFFFFFF are taken. Each case
// is reported under its name.
INSTANTIATE_TEST_SUITE_P(
    Keys, UsLayoutTextTest,
    ::testing::Values(LayoutCase{"a", 0, 0, "A"}, LayoutCase{"aWithShift", 0, 0x200, "A"},
                      LayoutCase{"aWithEverything", 0, 0x1B00, "A"}, LayoutCase{"keypadZero", 82, 0, "0"},
                      LayoutCase{"keypadStar", 67, 0, "*"}, LayoutCase{"digitWithShift", 18, 0x200, "1"},
                      LayoutCase{"slash", 44, 0x100, "/"}, LayoutCase{"section", 10, 0, "\u00A7"},
                      LayoutCase{"largestFlags", 0, 0xFFFFFFFF, "A"}, LayoutCase{"modifierKey", 56, 0, ""},
                      LayoutCase{"unmappedKey", 200, 0, ""}, LayoutCase{"largestKeyCode", 65535, 0, ""}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(KeyCodeTransformerTest, ValuesTheLayoutCannotTakeShowNothing) {
    const KeyCodeTransformer& transformer = KeyCodeTransformer::shared();
    // 65536 would narrow to key code 0 ("A"), 2^32 flags to no flags.
    for (std::int64_t keyCode :
         {std::int64_t{-1}, std::int64_t{65536}, std::int64_t{65536 + 18}, INT64_MIN}) {
        // Out-of-range key codes show nothing instead of being narrowed: 65536 + 18 would
        // otherwise become key 18.
        EXPECT_EQ(transformer.transformValue(keyCode, std::int64_t{0}), "") << keyCode;
    }
    for (std::int64_t flags : {std::int64_t{-1}, std::int64_t{1} << 32, INT64_MIN}) {
        // Flags outside the unsigned 32-bit range, negative ones included, show nothing;
        // 0xFFFFFFFF is still taken, as largestFlags shows.
        EXPECT_EQ(transformer.transformValue(std::int64_t{0}, flags), "") << flags;
    }
}

TEST_F(KeyCodeTransformerTest, AbsentLayoutOrLayoutWithoutDataShowsNothing) {
    // No layout at all.
    removeLayout();
    EXPECT_EQ(KeyCodeTransformer::shared().transformValue(0, std::int64_t{0}), "");
    // A layout is set but has no data.
    useLayout(nullptr);
    EXPECT_EQ(KeyCodeTransformer::shared().transformValue(0, std::int64_t{0}), "");
    // Fixed names still work without layout data.
    EXPECT_EQ(KeyCodeTransformer::shared().transformValue(49, std::int64_t{0}), "Space");
}

TEST_F(KeyCodeTransformerTest, UpperCasesWithoutLocaleRules) {
    // German sharp s becomes two letters; the dotless-i rule of Turkish does not apply.
    useLayout(std::make_shared<platform::UnicodeKeyLayout>(
        std::initializer_list<platform::UnicodeKeyLayout::Key>{{0, u"\u00DF", u"", u""},
                                                               {1, u"i", u"", u""},
                                                               {2, u"\u00E9\u0301", u"", u""},
                                                               {3, u"\u0001", u"", u""}}));
    const KeyCodeTransformer transformer;
    EXPECT_EQ(transformer.transformValue(0, std::int64_t{0}), "SS");
    EXPECT_EQ(transformer.transformValue(1, std::int64_t{0}), "I");
    // A two-code-point text is upper-cased and keeps its second code point.
    EXPECT_EQ(transformer.transformValue(2, std::int64_t{0}), "\u00C9\u0301");
    // A control character passes through unchanged.
    EXPECT_EQ(transformer.transformValue(3, std::int64_t{0}), "\u0001");
}

TEST_F(KeyCodeTransformerTest, FlagsReachTheLayoutUnshifted) {
    // A layout that shows shift: Carbon's shift (0x200) is above the state byte, so it selects
    // nothing, while a value inside that byte does.
    useLayout(std::make_shared<platform::UnicodeKeyLayout>(
        std::initializer_list<platform::UnicodeKeyLayout::Key>{{18, u"1", u"!", u"1"}}));
    EXPECT_EQ(KeyCodeTransformer::shared().transformValue(18, std::int64_t{0x200}), "1");
    EXPECT_EQ(KeyCodeTransformer::shared().transformValue(18, std::int64_t{0x02}), "!");
    // The EventModifierFlags overload with 0x20000 also gives the unshifted text.
    EXPECT_EQ(KeyCodeTransformer::shared().transformValue(18, EventModifierFlags{0x20000}), "1");
}

TEST_F(KeyCodeTransformerTest, TranslationFailureShowsNothing) {
    // More than the 256 units the translation has room for.
    useLayout(
        std::make_shared<platform::UnicodeKeyLayout>(std::initializer_list<platform::UnicodeKeyLayout::Key>{
            {5, std::u16string(257, u'x'), u"", u""}, {6, std::u16string(256, u'x'), u"", u""}}));
    // 257 units fail and show nothing; exactly 256 fits and is upper-cased to 256 X.
    EXPECT_EQ(KeyCodeTransformer::shared().transformValue(5, std::int64_t{0}), "");
    EXPECT_EQ(KeyCodeTransformer::shared().transformValue(6, std::int64_t{0}), std::string(256, 'X'));
}

TEST_F(KeyCodeTransformerTest, SharedInstanceIsMadeOnce) {
    // Two calls return the same address.
    EXPECT_EQ(&KeyCodeTransformer::shared(), &KeyCodeTransformer::shared());
}

} // namespace
} // namespace velmora

// Key translation through a layout's Unicode data: layers chosen by the modifier state, the
// status codes, and the built-in U.S. table.
#include "platform/carbon/UnicodeKeyLayout.h"
#include "platform/carbon/UsKeyLayout.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// KeyAction::display as the raw integer that translate takes for its action argument.
constexpr std::uint16_t display = static_cast<std::uint16_t>(KeyAction::display);

// Starts each call from a zeroed dead-key state, so one translation never affects the next. The
// other fixed arguments are the same in every test.
KeyTranslation translate(const UnicodeKeyLayout& layout, std::uint16_t keyCode, std::uint32_t state = 0,
                         std::uint16_t action = display, std::size_t maxLength = 256) {
    std::uint32_t deadKeyState = 0;
    return layout.translate(keyCode, action, state, 40, 0, deadKeyState, maxLength);
}

struct LayerCase {
    const char* name;
    std::uint16_t keyCode;
    std::uint32_t state;
    std::u16string expected;
};

class UsLayerTest : public ::testing::TestWithParam<LayerCase> {};

// For example, 0x06 sets both shift and caps lock and gives "_", so shift wins. With 0x03 the
// extra low bit is ignored and shift applies, and with 0x1202 only the 0x02 in the low byte
// counts.
TEST_P(UsLayerTest, PicksTheLayerOfTheModifierState) {
    const LayerCase& c = GetParam();
    const KeyTranslation result = translate(*usKeyLayout(), c.keyCode, c.state);
    EXPECT_EQ(result.status, noErr);
    EXPECT_EQ(result.characters, c.expected);
}

// The state is the high byte of the Carbon flags: shift 0x02, caps lock 0x04, option 0x08,
// right shift 0x20. Unshifted Carbon flags (shift = 0x200) lie above that byte and select nothing.
INSTANTIATE_TEST_SUITE_P(
    Layers, UsLayerTest,
    ::testing::Values(
        LayerCase{"letterBase", 0, 0x00, u"a"}, LayerCase{"letterShift", 0, 0x02, u"A"},
        LayerCase{"letterRightShift", 0, 0x20, u"A"}, LayerCase{"letterCapsLock", 0, 0x04, u"A"},
        LayerCase{"digitShift", 18, 0x02, u"!"}, LayerCase{"digitCapsLockStaysDigit", 18, 0x04, u"1"},
        LayerCase{"shiftBeatsCapsLock", 27, 0x06, u"_"}, LayerCase{"optionHasNoLayer", 0, 0x08, u"a"},
        LayerCase{"commandAndShift", 47, 0x03, u">"},
        LayerCase{"unshiftedCarbonShiftIsIgnored", 18, 0x200, u"1"},
        LayerCase{"highBitsBesideShift", 18, 0x1202, u"!"}, LayerCase{"isoSection", 10, 0, u"\u00A7"},
        LayerCase{"space", 49, 0x02, u" "}, LayerCase{"keypadZero", 82, 0, u"0"},
        LayerCase{"keypadDecimal", 65, 0x02, u"."}, LayerCase{"keypadEnter", 76, 0, u"\x03"},
        LayerCase{"returnKey", 36, 0, u"\r"}, LayerCase{"functionKeyF1", 122, 0, u"\x10"},
        LayerCase{"functionKeyF17", 64, 0, u"\x10"}, LayerCase{"upArrow", 126, 0, u"\x1E"},
        LayerCase{"forwardDelete", 117, 0, u"\x7F"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(UsKeyLayoutTest, KeysWithoutCharactersProduceNothingWithoutError) {
    // Modifier keys (56 shift, 63 fn), a gap in the table and codes beyond it.
    for (std::uint16_t keyCode : {52, 56, 63, 127, 128, 1000, 65535}) {
        const KeyTranslation result = translate(*usKeyLayout(), keyCode);
        // Even key code 65535 reports noErr: a key missing from the table yields an empty string,
        // not an error.
        EXPECT_EQ(result.status, noErr) << keyCode;
        EXPECT_TRUE(result.characters.empty()) << keyCode;
    }
}

TEST(UsKeyLayoutTest, IsMadeOnce) {
    // Repeated calls return the same shared pointer, so the table is built only once.
    EXPECT_EQ(usKeyLayout(), usKeyLayout());
}

TEST(UnicodeKeyLayoutTest, ActionsAndLimits) {
    // A single entry for key code 7, whose first string "xy" is the one used with no modifiers.
    const UnicodeKeyLayout layout{{7, u"xy", u"XY", u"XY"}};
    // Key down and auto-repeat produce the same text as display.
    EXPECT_EQ(translate(layout, 7, 0, static_cast<std::uint16_t>(KeyAction::down)).characters, u"xy");
    EXPECT_EQ(translate(layout, 7, 0, static_cast<std::uint16_t>(KeyAction::autoKey)).characters, u"xy");

    const KeyTranslation up = translate(layout, 7, 0, static_cast<std::uint16_t>(KeyAction::up));
    EXPECT_EQ(up.status, noErr);
    EXPECT_TRUE(up.characters.empty());

    // An action value of 4, which matches none of the actions used above, is rejected with
    // paramErr.
    EXPECT_EQ(translate(layout, 7, 0, 4).status, paramErr);
    // maxLength counts UTF-16 units: 2 fits "xy" exactly, while 1 fails and gives no partial
    // output.
    EXPECT_EQ(translate(layout, 7, 0, display, 2).characters, u"xy");
    const KeyTranslation tooSmall = translate(layout, 7, 0, display, 1);
    EXPECT_EQ(tooSmall.status, outputBufferTooSmallErr);
    EXPECT_TRUE(tooSmall.characters.empty());
}

TEST(UnicodeKeyLayoutTest, LeavesNoDeadKeyState) {
    const UnicodeKeyLayout layout{{0, u"a", u"A", u"A"}};
    // Starts non-zero to show that translate clears the state rather than leaving it alone.
    std::uint32_t deadKeyState = 5;
    layout.translate(0, display, 0, 40, 0, deadKeyState, 4);
    EXPECT_EQ(deadKeyState, 0u);
}

TEST(UnicodeKeyLayoutTest, LaterEntryForTheSameKeyWins) {
    const UnicodeKeyLayout layout{{3, u"a", u"A", u"A"}, {3, u"b", u"B", u"B"}};
    // Two entries exist for key 3 and the second replaces the first; key 2 has no entry and yields
    // nothing.
    EXPECT_EQ(translate(layout, 3).characters, u"b");
    EXPECT_TRUE(translate(layout, 2).characters.empty());
}

} // namespace
} // namespace platform

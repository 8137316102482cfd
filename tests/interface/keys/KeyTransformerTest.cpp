// Modifier flags in both encodings, the function-key codes and the modifier glyphs.
#include "framework/interface/keys/KeyTransformer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace velmora {
namespace {

using platform::Event;
using platform::EventModifierFlags;

// Carbon bits of the four modifiers; the cocoa constants are their partners in the event encoding.
constexpr std::int64_t command = 0x100, shift = 0x200, option = 0x800, control = 0x1000;
constexpr EventModifierFlags cocoaCommand = 0x100000, cocoaOption = 0x80000, cocoaControl = 0x40000,
                             cocoaShift = 0x20000;
// Bits of each encoding that are not one of the four modifiers.
constexpr std::int64_t carbonOthers = 0x01 | 0x80 | 0x400 | 0x2000 | 0x4000 | 0x8000 | 0x800000;
// Every event bit outside the four modifiers, the low 16 bits included; ORing these in must not
// change any result.
constexpr EventModifierFlags cocoaOthers =
    Event::capsLockModifier | Event::numericPadModifier | Event::functionModifier | 0x400000 | 0xFFFF;

// One modifier set written in both encodings; each row is converted in both directions.
struct FlagPair {
    const char* name;
    std::int64_t carbon;
    EventModifierFlags cocoa;
};

class ModifierMappingTest : public ::testing::TestWithParam<FlagPair> {};

TEST_P(ModifierMappingTest, ConvertsBothWays) {
    const FlagPair& p = GetParam();
    EXPECT_EQ(KeyTransformer::cocoaFlags(p.carbon), p.cocoa);
    EXPECT_EQ(KeyTransformer::carbonFlags(p.cocoa), p.carbon);
}

// Adding every non-modifier bit to the input must leave the output unchanged, so each conversion
// has to mask down to the four modifiers.
TEST_P(ModifierMappingTest, IgnoresEveryOtherBit) {
    const FlagPair& p = GetParam();
    EXPECT_EQ(KeyTransformer::cocoaFlags(p.carbon | carbonOthers), p.cocoa);
    EXPECT_EQ(KeyTransformer::carbonFlags(p.cocoa | cocoaOthers), p.carbon);
}

// The combined rows show that bits map one by one: 0x900 is command plus option and becomes
// 0x100000 | 0x80000 = 0x180000.
INSTANTIATE_TEST_SUITE_P(Modifiers, ModifierMappingTest,
                         ::testing::Values(FlagPair{"none", 0, 0}, FlagPair{"command", command, cocoaCommand},
                                           FlagPair{"option", option, cocoaOption},
                                           FlagPair{"control", control, cocoaControl},
                                           FlagPair{"shift", shift, cocoaShift},
                                           FlagPair{"commandOption", 0x900, 0x180000},
                                           FlagPair{"commandControlShift", 0x1300, 0x160000},
                                           FlagPair{"all", command | option | control | shift,
                                                    cocoaCommand | cocoaOption | cocoaControl | cocoaShift}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(KeyTransformerTest, NegativeCarbonFlagsKeepOnlyTheirModifierBits) {
    // -1 has every bit set, so every modifier counts and nothing else leaks through.
    EXPECT_EQ(KeyTransformer::cocoaFlags(-1), cocoaCommand | cocoaOption | cocoaControl | cocoaShift);
    // ~0 is the Cocoa counterpart of -1: every bit is set, and only the four modifiers come back.
    EXPECT_EQ(KeyTransformer::carbonFlags(~EventModifierFlags{0}), command | option | control | shift);
}

// supported means at least one of the four modifiers is present and single means exactly one;
// other bits count for neither.
struct CountCase {
    const char* name;
    std::int64_t carbon;
    bool supported;
    bool single;
};

class ModifierCountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(ModifierCountTest, CarbonAndCocoaAgree) {
    const CountCase& c = GetParam();
    EXPECT_EQ(KeyTransformer::supportedCarbonFlags(c.carbon), c.supported);
    EXPECT_EQ(KeyTransformer::singleCarbonFlags(c.carbon), c.single);
    // Converting through cocoaFlags checks that the Cocoa-side answers match the Carbon ones for
    // the same modifiers.
    const EventModifierFlags cocoa = KeyTransformer::cocoaFlags(c.carbon);
    EXPECT_EQ(KeyTransformer::supportedCocoaFlags(cocoa), c.supported);
    EXPECT_EQ(KeyTransformer::singleCocoaFlags(cocoa), c.single);
}

// shiftWithOtherBits stays single because carbonOthers holds no modifier bit, and onlyOtherBits
// has no modifier at all.
INSTANTIATE_TEST_SUITE_P(Counts, ModifierCountTest,
                         ::testing::Values(CountCase{"none", 0, false, false},
                                           CountCase{"command", 0x100, true, true},
                                           CountCase{"control", 0x1000, true, true},
                                           CountCase{"commandShift", 0x300, true, false},
                                           CountCase{"commandOptionControl", 0x1900, true, false},
                                           CountCase{"onlyOtherBits", carbonOthers, false, false},
                                           CountCase{"shiftWithOtherBits", shift | carbonOthers, true, true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// 0x800000 alone is only the function flag and counts as no modifier; adding shift 0x20000 gives
// 0x820000, which counts.
TEST(KeyTransformerTest, FunctionKeyFlagAloneIsNoModifier) {
    EXPECT_FALSE(KeyTransformer::supportedCocoaFlags(0x800000));
    EXPECT_TRUE(KeyTransformer::supportedCocoaFlags(0x820000));
    EXPECT_FALSE(KeyTransformer::singleCocoaFlags(Event::capsLockModifier));
    EXPECT_TRUE(KeyTransformer::singleCocoaFlags(cocoaOption | Event::capsLockModifier));
}

TEST(KeyTransformerTest, FunctionKeysAreExactlyF1ToF20) {
    const std::vector<std::int64_t> functionKeys{64,  79,  80,  90,  96,  97,  98,  99,  100, 101,
                                                 103, 105, 106, 107, 109, 111, 113, 118, 120, 122};
    int found = 0;
    // The scan runs well past the 16-bit range on both sides, so every code outside the list,
    // negatives included, must be rejected.
    for (std::int64_t keyCode = -200; keyCode < 70000; ++keyCode) {
        const bool expected =
            std::find(functionKeys.begin(), functionKeys.end(), keyCode) != functionKeys.end();
        EXPECT_EQ(KeyTransformer::containsFunctionKey(keyCode), expected) << keyCode;
        // A bool adds as 0 or 1, so found counts the listed codes the scan reached; reaching 20
        // proves each listed code lies inside the range.
        found += expected;
    }
    EXPECT_EQ(found, 20);
    // Values that narrow to a function key's code must not count.
    for (std::int64_t keyCode : {std::int64_t{122} + 65536, std::int64_t{122} + (std::int64_t{1} << 32),
                                 std::int64_t{122} - 256, INT64_MIN, INT64_MAX}) {
        // The first three values each narrow to 122 when cut to 16, 32 or 8 bits, so only a full
        // 64-bit comparison rejects them; the extremes check both ends.
        EXPECT_FALSE(KeyTransformer::containsFunctionKey(keyCode)) << keyCode;
    }
}

struct GlyphCase {
    const char* name;
    std::int64_t carbon;
    std::vector<std::string> glyphs;
};

class ModifierGlyphTest : public ::testing::TestWithParam<GlyphCase> {};

// Each set is given once as Carbon flags and once in Cocoa form with every other bit added; both
// must yield the same glyphs in the same order.
TEST_P(ModifierGlyphTest, ListsGlyphsInFixedOrder) {
    const GlyphCase& c = GetParam();
    EXPECT_EQ(KeyTransformer::modifiersToString(c.carbon), c.glyphs);
    EXPECT_EQ(KeyTransformer::modifiersToString(KeyTransformer::cocoaFlags(c.carbon) | cocoaOthers),
              c.glyphs);
}

// Input order does not matter: shift with command and control with option come out in the order of
// the "all" row, where command's glyph is first and shift's last.
INSTANTIATE_TEST_SUITE_P(Glyphs, ModifierGlyphTest,
                         ::testing::Values(GlyphCase{"none", 0, {}},
                                           GlyphCase{"otherBitsOnly", carbonOthers, {}},
                                           GlyphCase{"shiftCommand", shift | command, {"\u2318", "\u21E7"}},
                                           GlyphCase{"controlOption", control | option, {"\u2325", "\u2303"}},
                                           GlyphCase{"all",
                                                     command | option | control | shift,
                                                     {"\u2318", "\u2325", "\u2303", "\u21E7"}}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace velmora

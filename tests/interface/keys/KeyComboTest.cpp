// Key combinations: what each factory accepts, the archive, equality and copies.
#include "framework/interface/keys/KeyCombo.h"

#include "KeyboardLayoutFixture.h"

#include <gtest/gtest.h>

#include <climits>

namespace velmora {
namespace {

using platform::Coder;
using platform::Dictionary;
using platform::EventModifierFlags;

// Same bit as the one the Carbon factory ORs into a function key's modifiers; for example key 122
// with 0x100 is stored as 0x800100.
constexpr std::int64_t fn = 0x800000;

// The three stored values a factory must produce for a case that expects acceptance.
struct Expected {
    std::int64_t keyCode;
    std::int64_t modifiers;
    bool doubled;
};

// combo holds what the factory returned, so nullopt means it refused; expected is nullopt exactly
// when a refusal is the right outcome.
struct FactoryCase {
    const char* name;
    std::optional<KeyCombo> combo;
    std::optional<Expected> expected;
};

class KeyComboFactoryTest : public ::testing::TestWithParam<FactoryCase> {};

TEST_P(KeyComboFactoryTest, StoresOrRefuses) {
    const FactoryCase& c = GetParam();
    // Fatal and checked first, so a mismatch between acceptance and refusal never reaches the
    // dereferences below.
    ASSERT_EQ(c.combo.has_value(), c.expected.has_value());
    // An expected refusal leaves nothing more to compare.
    if (!c.combo) return;
    EXPECT_EQ(c.combo->keyCode(), c.expected->keyCode);
    EXPECT_EQ(c.combo->modifiers(), c.expected->modifiers);
    EXPECT_EQ(c.combo->doubledModifiers(), c.expected->doubled);
}

// Carbon cases: function keys such as 122 and 90 gain fn, other keys keep their flags as given,
// and a negative key or negative flags are refused. Cocoa cases map 0x120000 (command plus shift)
// to 0x300, drop fn and every non-modifier bit, add fn back only for a function key such as 96,
// and refuse when no modifier is left. The doubled factories use key code 0 and accept exactly one
// modifier, keeping other Carbon bits such as 0x80 in 0x1080.
INSTANTIATE_TEST_SUITE_P(
    Factories, KeyComboFactoryTest,
    ::testing::Values(
        FactoryCase{"carbonF1", KeyCombo::withCarbonModifiers(122, 0x100), Expected{122, 0x800100, false}},
        FactoryCase{"carbonF20NoModifier", KeyCombo::withCarbonModifiers(90, 0), Expected{90, fn, false}},
        // The bit is ORed: flags that already hold it do not carry into bit 24.
        FactoryCase{"carbonF1FlagAlreadySet", KeyCombo::withCarbonModifiers(122, 0x800100),
                    Expected{122, 0x800100, false}},
        FactoryCase{"carbonNonFunctionKeepsFlags", KeyCombo::withCarbonModifiers(0, 0x800100),
                    Expected{0, 0x800100, false}},
        FactoryCase{"carbonZero", KeyCombo::withCarbonModifiers(0, 0), Expected{0, 0, false}},
        FactoryCase{"carbonOtherBitsKept", KeyCombo::withCarbonModifiers(12, 0x1234567),
                    Expected{12, 0x1234567, false}},
        FactoryCase{"carbonLargeKeyCode", KeyCombo::withCarbonModifiers(INT64_MAX, 0x100),
                    Expected{INT64_MAX, 0x100, false}},
        FactoryCase{"carbonNegativeKey", KeyCombo::withCarbonModifiers(-1, 0x100), std::nullopt},
        FactoryCase{"carbonNegativeFlags", KeyCombo::withCarbonModifiers(0, -1), std::nullopt},
        FactoryCase{"cocoaCommandShift", KeyCombo::withCocoaModifiers(0, EventModifierFlags{0x120000}),
                    Expected{0, 0x300, false}},
        FactoryCase{"cocoaF5", KeyCombo::withCocoaModifiers(96, EventModifierFlags{0x80000}),
                    Expected{96, 0x800 | fn, false}},
        // The event's own function-key flag is no modifier and is not carried over.
        FactoryCase{"cocoaDropsOtherBits", KeyCombo::withCocoaModifiers(1, EventModifierFlags{0x910000}),
                    Expected{1, 0x100, false}},
        FactoryCase{"cocoaNoModifier", KeyCombo::withCocoaModifiers(0, EventModifierFlags{0}), std::nullopt},
        FactoryCase{"cocoaOnlyFunctionFlag", KeyCombo::withCocoaModifiers(122, EventModifierFlags{0x800000}),
                    std::nullopt},
        FactoryCase{"cocoaNegativeKey", KeyCombo::withCocoaModifiers(-5, EventModifierFlags{0x100000}),
                    std::nullopt},
        FactoryCase{"doubledCarbonShift", KeyCombo::withDoubledCarbonModifiers(0x200),
                    Expected{0, 0x200, true}},
        FactoryCase{"doubledCarbonKeepsOtherBits", KeyCombo::withDoubledCarbonModifiers(0x1080),
                    Expected{0, 0x1080, true}},
        FactoryCase{"doubledCarbonTwo", KeyCombo::withDoubledCarbonModifiers(0x300), std::nullopt},
        FactoryCase{"doubledCarbonNone", KeyCombo::withDoubledCarbonModifiers(0x80), std::nullopt},
        FactoryCase{"doubledCocoaOption", KeyCombo::withDoubledCocoaModifiers(EventModifierFlags{0x90000}),
                    Expected{0, 0x800, true}},
        FactoryCase{"doubledCocoaTwo", KeyCombo::withDoubledCocoaModifiers(EventModifierFlags{0x140000}),
                    std::nullopt},
        FactoryCase{"doubledCocoaNone", KeyCombo::withDoubledCocoaModifiers(EventModifierFlags{0x800000}),
                    std::nullopt}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Built on the layout fixture, so each test starts and ends on the built-in U.S. layout; the "A"
// below depends on it.
class KeyComboTest : public KeyboardLayoutTest {};

TEST_F(KeyComboTest, Characters) {
    // Key 122 is named without the layout, while key 0 with shift is turned into "A" by the
    // current layout.
    EXPECT_EQ(KeyCombo::withCarbonModifiers(122, 0x100)->characters(), "F1");
    EXPECT_EQ(KeyCombo::withCarbonModifiers(0, 0x200)->characters(), "A");
    // The doubled factories always use key code 0, so pairing a doubled modifier with key 49 takes
    // an archive, as on the next line.
    EXPECT_EQ(KeyCombo::withDoubledCarbonModifiers(0x200)->characters(), "");
    // A doubled modifier shows nothing even when its key code has a fixed name.
    EXPECT_EQ(KeyCombo(Coder(Dictionary{{"keyCode", 49}, {"doubledModifiers", true}})).characters(), "");
    // With no layout, key 0 gives an empty string, but key 49 still has the fixed name "Space".
    removeLayout();
    EXPECT_EQ(KeyCombo::withCarbonModifiers(0, 0)->characters(), "");
    EXPECT_EQ(KeyCombo::withCarbonModifiers(49, 0)->characters(), "Space");
}

TEST_F(KeyComboTest, WritesThreeKeysInOrder) {
    Coder coder;
    // Key 122 with 0x1100 is stored as 0x801100 because the factory adds fn, and encode writes the
    // flags as stored.
    KeyCombo::withCarbonModifiers(122, 0x1100)->encode(coder);
    // The keys are compared as an ordered vector, so the order in which encode writes them is part
    // of what is checked.
    EXPECT_EQ(coder.values().keys(), (std::vector<std::string>{"keyCode", "modifiers", "doubledModifiers"}));
    EXPECT_EQ(coder.values().get("keyCode"), platform::Value(122));
    EXPECT_EQ(coder.values().get("modifiers"), platform::Value(0x801100));
    EXPECT_EQ(coder.values().get("doubledModifiers"), platform::Value(false));
}

TEST_F(KeyComboTest, ArchiveRoundTripsAndCopiesCompareEqual) {
    // A function key, all-zero values, all four Cocoa modifiers (0x1E0000 becomes 0x1B00) and a
    // doubled control modifier (0x40000 becomes 0x1000).
    for (const KeyCombo& combo :
         {*KeyCombo::withCarbonModifiers(122, 0x100), *KeyCombo::withCarbonModifiers(0, 0),
          *KeyCombo::withCocoaModifiers(7, EventModifierFlags{0x1E0000}),
          *KeyCombo::withDoubledCocoaModifiers(EventModifierFlags{0x40000})}) {
        Coder coder;
        combo.encode(coder);
        // A fresh Coder built from the written values, so the reading constructor sees only what
        // encode produced.
        const KeyCombo read{Coder(coder.values())};
        EXPECT_TRUE(read.isEqual(&combo)) << combo.keyCode();
        // copy() is checked through both isEqual and operator==, once from the original and once
        // from the value read back.
        EXPECT_TRUE(combo.copy().isEqual(&combo)) << combo.keyCode();
        EXPECT_TRUE(read.copy() == combo) << combo.keyCode();
    }
}

// The reading constructor skips the factories' checks: nothing is refused, key 122 gets no fn bit,
// and a missing or wrongly typed entry reads as 0 or false, as the last two archives show.
TEST_F(KeyComboTest, ReadsArchivesAsTheyAreAndCopiesThemToo) {
    // Values no factory accepts: negative ones, a doubled pair of modifiers, a function key
    // without its flag, and keys of the wrong kind.
    const std::vector<Dictionary> archives{
        {{"keyCode", -3}, {"modifiers", -1}, {"doubledModifiers", false}},
        {{"keyCode", 0}, {"modifiers", 0x300}, {"doubledModifiers", true}},
        {{"keyCode", 122}, {"modifiers", 0x100}},
        {{"keyCode", "12"}, {"modifiers", true}, {"doubledModifiers", 1}},
        {},
    };
    // One row per archive in the same order; index i ties the two together and is printed on
    // failure.
    const std::vector<Expected> expected{
        {-3, -1, false}, {0, 0x300, true}, {122, 0x100, false}, {0, 0, false}, {0, 0, false}};
    for (std::size_t i = 0; i < archives.size(); ++i) {
        const KeyCombo read{Coder(archives[i])};
        EXPECT_EQ(read.keyCode(), expected[i].keyCode) << i;
        EXPECT_EQ(read.modifiers(), expected[i].modifiers) << i;
        EXPECT_EQ(read.doubledModifiers(), expected[i].doubled) << i;
        // A copy must keep even values that no factory would produce.
        const KeyCombo copied = read.copy();
        EXPECT_TRUE(copied.isEqual(&read)) << i;
        EXPECT_EQ(copied.modifiers(), read.modifiers()) << i;
    }
}

TEST_F(KeyComboTest, EqualityNeedsAKeyComboWithTheSameThreeValues) {
    // Carbon shift 0x200 and Cocoa shift 0x20000 lead to the same stored values, so combos from
    // different factories compare equal.
    const KeyCombo combo = *KeyCombo::withCarbonModifiers(0, 0x200);
    const KeyCombo same = *KeyCombo::withCocoaModifiers(0, EventModifierFlags{0x20000});
    EXPECT_TRUE(combo.isEqual(&same));
    EXPECT_TRUE(combo == same);

    // Both a null pointer and an object that is not a KeyCombo give false rather than an error.
    EXPECT_FALSE(combo.isEqual(nullptr));
    const platform::Object other;
    EXPECT_FALSE(combo.isEqual(&other));

    // Differing in exactly one value each.
    const KeyCombo otherKey = *KeyCombo::withCarbonModifiers(1, 0x200);
    const KeyCombo otherModifiers = *KeyCombo::withCarbonModifiers(0, 0x100);
    // Same key and modifiers as combo; it differs only in the doubled flag.
    const KeyCombo doubled =
        KeyCombo(Coder(Dictionary{{"keyCode", 0}, {"modifiers", 0x200}, {"doubledModifiers", true}}));
    // Each pair is checked in both directions, so isEqual must compare all three values whichever
    // side calls it.
    for (const KeyCombo* different : {&otherKey, &otherModifiers, &doubled}) {
        EXPECT_FALSE(combo.isEqual(different));
        EXPECT_FALSE(different->isEqual(&combo));
    }
}

} // namespace
} // namespace velmora

/*
 * Tests Value and Dictionary. A parameter table checks that each typed accessor answers only for
 * its own kind, with integers also readable as doubles. Further tests check that Dictionary keeps
 * insertion order, replaces in place, erases and compares regardless of order at several sizes.
 * They also check that numbers of different kinds never compare equal, and that a Value built from
 * a shared string keeps pointing at that buffer.
 */
#include "platform/foundation/Value.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct Thing : Object {};

// The expected result of each accessor for value: an empty optional or a false flag means that
// accessor must give nothing.
struct AccessCase {
    const char* name;
    Value value;
    std::optional<bool> boolean;
    std::optional<std::int64_t> integer;
    std::optional<double> real;
    std::optional<std::string> text;
    bool isUrl, isArray, isDictionary, isObject;
};

// Prints the case name instead of the Value.
void PrintTo(const AccessCase& c, std::ostream* out) { *out << testing::PrintToString(std::string(c.name)); }

class ValueAccessTest : public testing::TestWithParam<AccessCase> {};

TEST_P(ValueAccessTest, AccessorsNeverCoerceAcrossKinds) {
    const auto& c = GetParam();
    EXPECT_EQ(c.value.boolValue(), c.boolean) << c.name;
    EXPECT_EQ(c.value.intValue(), c.integer) << c.name;
    EXPECT_EQ(c.value.doubleValue(), c.real) << c.name;
    EXPECT_EQ(c.value.stringValue(), c.text) << c.name;
    EXPECT_EQ(c.value.urlValue().has_value(), c.isUrl) << c.name;
    EXPECT_EQ(c.value.arrayValue() != nullptr, c.isArray) << c.name;
    EXPECT_EQ(c.value.dictionaryValue() != nullptr, c.isDictionary) << c.name;
    EXPECT_EQ(c.value.objectValue() != nullptr, c.isObject) << c.name;
}

// Integers also answer doubleValue (one gives 1.0), but reals never answer intValue, not even 1.0,
// and text never answers as a number, boolean or URL.
INSTANTIATE_TEST_SUITE_P(
    Table, ValueAccessTest,
    testing::Values(
        AccessCase{"null", Value(), {}, {}, {}, {}, false, false, false, false},
        AccessCase{"true", Value(true), true, {}, {}, {}, false, false, false, false},
        AccessCase{"false", Value(false), false, {}, {}, {}, false, false, false, false},
        AccessCase{"one", Value(1), {}, 1, 1.0, {}, false, false, false, false},
        AccessCase{"zero", Value(0), {}, 0, 0.0, {}, false, false, false, false},
        AccessCase{"half", Value(0.5), {}, {}, 0.5, {}, false, false, false, false},
        AccessCase{"real one", Value(1.0), {}, {}, 1.0, {}, false, false, false, false},
        AccessCase{"text true", Value("true"), {}, {}, {}, "true", false, false, false, false},
        AccessCase{"text 1", Value("1"), {}, {}, {}, "1", false, false, false, false},
        AccessCase{"text 0.5", Value("0.5"), {}, {}, {}, "0.5", false, false, false, false},
        AccessCase{"url", Value(*Url::parse("https://a.com")), {}, {}, {}, {}, true, false, false, false},
        AccessCase{"url text", Value("https://a.com"), {}, {}, {}, "https://a.com", false, false, false, false},
        AccessCase{"array", Value(Array{Value(1)}), {}, {}, {}, {}, false, true, false, false},
        AccessCase{"dictionary", Value(Dictionary{{"a", 1}}), {}, {}, {}, {}, false, false, true, false},
        AccessCase{"object", Value(std::make_shared<Thing>()), {}, {}, {}, {}, false, false, false, true}),
    [](const auto& testCase) {
        // Parameter names may only hold letters, digits and underscores, so "real one" becomes
        // "real_one" and "text 0.5" becomes "text_0_5".
        std::string name = testCase.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST(ValueTest, DictionaryKeepsInsertionOrderAndReplacesInPlace) {
    Dictionary dictionary{{"b", 1}, {"a", 2}};
    dictionary.set("c", 3);
    // Replacing b keeps its first position, so keys stay b, a, c.
    dictionary.set("b", "x");
    EXPECT_EQ(dictionary.keys(), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(dictionary.get("b"), Value("x"));
    EXPECT_TRUE(dictionary.get("missing").isNull());
    // Equality ignores order: the same keys and values in another order compare equal.
    EXPECT_EQ(dictionary, (Dictionary{{"c", 3}, {"a", 2}, {"b", "x"}}));
}

// Sizes around the point where the dictionary starts keeping a key index, so both ways of
// finding a key see the same sets, replacements, erasures and comparisons.
class DictionarySizeTest : public testing::TestWithParam<int> {};

TEST_P(DictionarySizeTest, KeepsOrderThroughSetsAndErasures) {
    const int count = GetParam();
    Dictionary dictionary;
    std::vector<std::string> order;
    // Keys go in from k(count-1) down to k0, so insertion order is the reverse of numeric order
    // and k0 is last.
    for (int i = count - 1; i >= 0; --i) {
        dictionary.set("k" + std::to_string(i), i);
        order.push_back("k" + std::to_string(i));
    }
    dictionary.set("k0", "replaced");
    EXPECT_EQ(dictionary.keys(), order);
    EXPECT_EQ(dictionary.get("k0"), Value("replaced"));

    // Erasing from the front shifts every later position; each key must still be found.
    EXPECT_TRUE(dictionary.erase(order.front()));
    EXPECT_FALSE(dictionary.erase(order.front()));
    order.erase(order.begin());
    EXPECT_EQ(dictionary.keys(), order);
    for (int i = 0; i < count - 1; ++i) EXPECT_TRUE(dictionary.contains("k" + std::to_string(i))) << i;
    // k(count-1) was the first key inserted and is the one erased.
    EXPECT_FALSE(dictionary.contains("k" + std::to_string(count - 1)));
    // Setting an existing key again must not move it.
    dictionary.set(order.front(), "again");
    EXPECT_EQ(dictionary.keys(), order);

    // Equal whatever the order; one different value or one extra key is not.
    Dictionary reversed;
    // Same keys and values, inserted in the opposite order.
    for (auto it = order.rbegin(); it != order.rend(); ++it) reversed.set(*it, dictionary.get(*it));
    EXPECT_EQ(dictionary, reversed);
    reversed.set(order.back(), "other");
    EXPECT_NE(dictionary, reversed);
    reversed.set(order.back(), dictionary.get(order.back()));
    reversed.set("extra", 1);
    EXPECT_NE(dictionary, reversed);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DictionarySizeTest, testing::Values(2, 15, 16, 17, 40));

TEST(ValueTest, IntegerAndRealOfSameNumberAreDifferentValues) {
    // Each pair holds the same number or text in different kinds and must not compare equal.
    EXPECT_NE(Value(1), Value(1.0));
    EXPECT_NE(Value(true), Value(1));
    EXPECT_NE(Value("1"), Value(1));
}

} // namespace
} // namespace platform

// Outside the namespaces, so platform names are written in full.
TEST(ValueTest, SharedTextsTravelWithoutCopiesAndCompareByContents) {
    // 1 << 20 is 1,048,576 characters, large enough that a copy would matter.
    auto notes = std::make_shared<const std::string>(std::string(1 << 20, 'n'));
    const platform::Value shared(notes);
    const platform::Value copy = shared;
    // Both the original and its copy point at the caller's buffer, not at a copy of it.
    EXPECT_EQ(shared.stringPointer(), notes.get());
    EXPECT_EQ(copy.stringPointer(), notes.get());
    EXPECT_EQ(shared, platform::Value(std::string(1 << 20, 'n')));
    EXPECT_NE(shared, platform::Value(std::string(1 << 20, 'm')));
    // A null shared pointer gives a null Value rather than an empty string.
    EXPECT_TRUE(platform::Value(std::shared_ptr<const std::string>()).isNull());
    EXPECT_EQ(platform::Value(42).stringPointer(), nullptr);
}

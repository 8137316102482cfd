#include "platform/foundation/Value.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct Thing : Object {};

struct AccessCase {
    const char* name;
    Value value;
    std::optional<bool> boolean;
    std::optional<std::int64_t> integer;
    std::optional<double> real;
    std::optional<std::string> text;
    bool isUrl, isArray, isDictionary, isObject;
};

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
        std::string name = testCase.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST(ValueTest, DictionaryKeepsInsertionOrderAndReplacesInPlace) {
    Dictionary dictionary{{"b", 1}, {"a", 2}};
    dictionary.set("c", 3);
    dictionary.set("b", "x");
    EXPECT_EQ(dictionary.keys(), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(dictionary.get("b"), Value("x"));
    EXPECT_TRUE(dictionary.get("missing").isNull());
    EXPECT_EQ(dictionary, (Dictionary{{"c", 3}, {"a", 2}, {"b", "x"}}));
}

TEST(ValueTest, IntegerAndRealOfSameNumberAreDifferentValues) {
    EXPECT_NE(Value(1), Value(1.0));
    EXPECT_NE(Value(true), Value(1));
    EXPECT_NE(Value("1"), Value(1));
}

} // namespace
} // namespace platform

#include "platform/foundation/JsonSerialization.h"

#include <gtest/gtest.h>

#include <limits>

namespace platform {
namespace {

struct Thing : Object {};

Value nested(int depth) {
    Value value = Array{};
    for (int i = 1; i < depth; ++i) value = Array{value};
    return value;
}

TEST(JsonSerialization, WritesDictionariesInTheirOwnOrderOrSorted) {
    const Dictionary inner{{"z", 1}, {"a", Array{true, Value(), 2.5}}};
    const Value value(Dictionary{{"b", "text"}, {"a", -3}, {"c", inner}});

    EXPECT_EQ(JsonSerialization::data(value), R"({"b":"text","a":-3,"c":{"z":1,"a":[true,null,2.5]}})");

    JsonSerialization::WritingOptions sorted;
    sorted.sortedKeys = true;
    EXPECT_EQ(JsonSerialization::data(value, sorted), R"({"a":-3,"b":"text","c":{"a":[true,null,2.5],"z":1}})");

    JsonSerialization::WritingOptions pretty;
    pretty.prettyPrinted = true;
    EXPECT_EQ(JsonSerialization::data(Value(Dictionary{{"a", Array{1}}, {"b", Dictionary{}}}), pretty),
              "{\n  \"a\": [\n    1\n  ],\n  \"b\": {}\n}");
}

TEST(JsonSerialization, RefusesWhatJsonCannotHoldAndSaysWhy) {
    struct Case {
        const char* name;
        Value value;
        JsonSerialization::WritingFailure failure;
    };
    const Case cases[] = {
        {"url", Value(Array{Value(*Url::parse("https://example.com/"))}), JsonSerialization::WritingFailure::notJson},
        {"object", Value(Dictionary{{"o", Value(std::make_shared<Thing>())}}), JsonSerialization::WritingFailure::notJson},
        {"infinity", Value(std::numeric_limits<double>::infinity()), JsonSerialization::WritingFailure::notJson},
        {"nan", Value(std::numeric_limits<double>::quiet_NaN()), JsonSerialization::WritingFailure::notJson},
        {"too deep", nested(JsonSerialization::maxDepth + 2), JsonSerialization::WritingFailure::notJson},
        {"malformed text", Value(Dictionary{{"k", "Key\xC3note"}}), JsonSerialization::WritingFailure::malformedText},
        {"malformed key", Value(Dictionary{{"\xFF", 1}}), JsonSerialization::WritingFailure::malformedText},
    };
    for (const auto& c : cases) {
        auto failure = c.failure == JsonSerialization::WritingFailure::notJson
                           ? JsonSerialization::WritingFailure::malformedText
                           : JsonSerialization::WritingFailure::notJson;
        EXPECT_EQ(JsonSerialization::data(c.value, {}, &failure), std::nullopt) << c.name;
        EXPECT_EQ(failure, c.failure) << c.name;
    }

    JsonSerialization::WritingOptions replacing;
    replacing.replacingMalformedText = true;
    EXPECT_EQ(JsonSerialization::data(Value(Array{"Key\xC3note"}), replacing), "[\"Key\xEF\xBF\xBDnote\"]");
}

TEST(JsonSerialization, ReadsValuesInMemberOrderKeepingNulls) {
    const auto value = JsonSerialization::jsonObject(
        R"({"b":null,"a":[1,-2,2.5,18446744073709551615,"t",false],"c":{},"b":true})");
    ASSERT_TRUE(value);
    const auto* object = value->dictionaryValue();
    ASSERT_NE(object, nullptr);
    // A repeated member keeps its first place and its last value.
    EXPECT_EQ(object->keys(), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(object->get("b"), Value(true));
    EXPECT_EQ(object->get("a"), Value(Array{1, -2, 2.5, 18446744073709551615.0, "t", false}));
    EXPECT_EQ(object->get("a").arrayValue()->at(0).kind(), Value::Kind::integer);
    EXPECT_EQ(object->get("a").arrayValue()->at(3).kind(), Value::Kind::real);
    EXPECT_EQ(object->get("c"), Value(Dictionary{}));

    const auto withNull = JsonSerialization::jsonObject(R"({"n":null})");
    ASSERT_TRUE(withNull && withNull->dictionaryValue());
    ASSERT_TRUE(withNull->dictionaryValue()->contains("n"));
    EXPECT_TRUE(withNull->dictionaryValue()->get("n").isNull());

    EXPECT_EQ(JsonSerialization::jsonObject("\"top\""), Value("top"));
}

TEST(JsonSerialization, RefusesTextThatIsNotJson) {
    const std::string deep = std::string(JsonSerialization::maxDepth + 1, '[') + std::string(JsonSerialization::maxDepth + 1, ']');
    const std::string deepest = std::string(JsonSerialization::maxDepth, '[') + std::string(JsonSerialization::maxDepth, ']');
    for (const std::string& text : {std::string(), std::string("{"), std::string("{} {}"), std::string("[1e999]"),
                                    std::string("[\"\xC3\"]"), std::string("{\"a\":1,}"), deep}) {
        EXPECT_EQ(JsonSerialization::jsonObject(text), std::nullopt) << text.substr(0, 20);
    }
    EXPECT_TRUE(JsonSerialization::jsonObject(deepest));
}

TEST(JsonSerialization, WrittenTextReadsBackEqual) {
    const Value value(Dictionary{{"t", "é\"\\\n"}, {"n", Value()}, {"i", std::numeric_limits<std::int64_t>::min()},
                                 {"r", 0.1}, {"a", Array{Dictionary{{"x", Array{}}}}}});
    const auto text = JsonSerialization::data(value);
    ASSERT_TRUE(text);
    EXPECT_EQ(JsonSerialization::jsonObject(*text), value);
}

} // namespace
} // namespace platform

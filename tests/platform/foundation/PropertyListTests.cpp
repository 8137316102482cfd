/*
 * Tests PropertyList as an XML round trip for Value trees. serialize followed by parse must keep
 * every value kind, the key order of dictionaries and the difference between real and integer.
 * parse reads dates and data as plain text and accepts hex integers, comments and CDATA. Malformed
 * or over-deep documents give no value at all. serialize refuses nulls and arbitrary objects but
 * writes a Url as its text, and read and write go through files in a temporary directory.
 */
#include "platform/foundation/PropertyList.h"

#include "tests/platform/foundation/TemporaryDirectory.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

using testing_support::TemporaryDirectory;

// An Object subclass with no property-list form, used to show that serialize refuses arbitrary
// objects.
struct Thing : Object {};

TEST(PropertyListTest, RoundTripKeepsEveryKindAndOrder) {
    Dictionary stage{{"stage", "beta"}, {"build", 42}};
    // The text contains every character XML must escape; the whitespace-only and empty strings
    // check that nothing is trimmed or dropped; 9007199254740993 is 2^53 + 1, which a double
    // cannot hold, so it only survives if integers never pass through floating point.
    Dictionary root{{"text", "a <b> & \"c\" \xC3\xA9"},
                    {"blank", "  "},
                    {"empty", ""},
                    {"integer", -7},
                    {"big", std::int64_t{9007199254740993}},
                    {"real", 0.1},
                    {"wholeReal", 2.0},
                    {"yes", true},
                    {"no", false},
                    {"list", Array{Value(1), Value("two"), Value(Array{}), Value(Dictionary{})}},
                    {"stageBuild", stage}};
    auto xml = PropertyList::serialize(root);
    ASSERT_TRUE(xml);
    auto parsed = PropertyList::parse(*xml);
    ASSERT_TRUE(parsed);
    ASSERT_TRUE(parsed->dictionaryValue());
    EXPECT_EQ(*parsed->dictionaryValue(), root);
    // keys() is compared on its own to check that insertion order survives, on top of the content
    // check above.
    EXPECT_EQ(parsed->dictionaryValue()->keys(), root.keys());
    // 2.0 has no fractional part, yet it must come back as a real, not as the integer 2.
    EXPECT_EQ(parsed->dictionaryValue()->get("wholeReal").kind(), Value::Kind::real);
}

TEST(PropertyListTest, ReadsDatesAndDataAsText) {
    auto parsed = PropertyList::parse(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <!-- a comment -->
  <key>released</key><date>2024-03-01T12:00:00Z</date>
  <key>blob</key><data>
    aGVs
    bG8=
  </data>
  <key>hex</key><integer>0x1F</integer>
  <key>cdata</key><string><![CDATA[<vlm>x</vlm>]]></string>
</dict>
</plist>)");
    ASSERT_TRUE(parsed);
    const Dictionary& d = *parsed->dictionaryValue();
    // Date and data elements come back as strings; the whitespace and line breaks inside data are
    // removed.
    EXPECT_EQ(d.get("released"), Value("2024-03-01T12:00:00Z"));
    EXPECT_EQ(d.get("blob"), Value("aGVsbG8="));
    // 0x1F is read as hexadecimal: 1*16 + 15 = 31.
    EXPECT_EQ(d.get("hex"), Value(31));
    EXPECT_EQ(d.get("cdata"), Value("<vlm>x</vlm>"));
}

struct MalformedCase {
    const char* name;
    std::string xml;
};

// Prints only the case name, so failure output does not dump the XML, which for too_deep is 10000
// levels long.
void PrintTo(const MalformedCase& c, std::ostream* out) {
    *out << testing::PrintToString(std::string(c.name));
}

class PropertyListMalformedTest : public testing::TestWithParam<MalformedCase> {};

TEST_P(PropertyListMalformedTest, GivesNoValueAtAll) {
    EXPECT_FALSE(PropertyList::parse(GetParam().xml));
}

// Wraps depth empty arrays inside plist; depth 2 gives
// <plist><array><array></array></array></plist>.
std::string deeplyNested(int depth) {
    std::string xml = "<plist>";
    for (int i = 0; i < depth; ++i) xml += "<array>";
    for (int i = 0; i < depth; ++i) xml += "</array>";
    return xml + "</plist>";
}

// Every case must make parse return no value, including two_roots and empty_plist, since a plist
// must hold exactly one value; the lambda names each instantiation after its case.
INSTANTIATE_TEST_SUITE_P(
    Table, PropertyListMalformedTest,
    testing::Values(
        MalformedCase{"empty", ""}, MalformedCase{"not_xml", "{\"a\": 1}"},
        MalformedCase{"truncated", "<plist><dict><key>a</key><string>b</string>"},
        MalformedCase{"unknown_element", "<plist><dict><key>a</key><color>red</color></dict></plist>"},
        MalformedCase{"key_without_value", "<plist><dict><key>a</key></dict></plist>"},
        MalformedCase{"value_without_key", "<plist><dict><string>b</string></dict></plist>"},
        MalformedCase{"text_in_dict", "<plist><dict>stray<key>a</key><true/></dict></plist>"},
        MalformedCase{"bad_integer", "<plist><integer>12a</integer></plist>"},
        MalformedCase{"integer_overflow", "<plist><integer>99999999999999999999</integer></plist>"},
        MalformedCase{"bad_real", "<plist><real>1.2.3</real></plist>"},
        MalformedCase{"empty_integer", "<plist><integer/></plist>"},
        MalformedCase{"text_in_true", "<plist><true>no</true></plist>"},
        MalformedCase{"element_in_string", "<plist><string>a<b/></string></plist>"},
        MalformedCase{"two_roots", "<plist><true/><false/></plist>"},
        MalformedCase{"empty_plist", "<plist></plist>"}, MalformedCase{"too_deep", deeplyNested(10000)}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(PropertyListTest, AcceptsABareRootValueAndModerateNesting) {
    EXPECT_EQ(PropertyList::parse("<dict><key>a</key><true/></dict>"), Value(Dictionary{{"a", true}}));
    // 100 levels are accepted while 10000 are refused, so the parser's depth limit lies between
    // the two.
    EXPECT_TRUE(PropertyList::parse(deeplyNested(100)));
}

TEST(PropertyListTest, SerializingRefusesWhatAPropertyListCannotHold) {
    // A null Value, a null nested in a dictionary and an arbitrary object each make the whole
    // serialization fail instead of being skipped.
    EXPECT_FALSE(PropertyList::serialize(Value()));
    EXPECT_FALSE(PropertyList::serialize(Dictionary{{"a", Value()}}));
    EXPECT_FALSE(PropertyList::serialize(Array{Value(std::make_shared<Thing>())}));
    // A Url has no plist element of its own; it is written as its text and so parses back as a
    // plain string.
    auto withUrl = PropertyList::serialize(Dictionary{{"feed", *Url::parse("https://a.com/x.xml")}});
    ASSERT_TRUE(withUrl);
    EXPECT_EQ(PropertyList::parse(*withUrl), Value(Dictionary{{"feed", "https://a.com/x.xml"}}));
}

TEST(PropertyListTest, WritesAndReadsFiles) {
    TemporaryDirectory directory;
    std::string path = directory.file("Resources/versions.plist");
    Dictionary versions{{"stage", "alpha"}, {"build", 3}};
    // The Resources directory does not exist yet, so write has to create the parent directories.
    ASSERT_TRUE(PropertyList::write(versions, path));
    EXPECT_EQ(PropertyList::read(path), Value(versions));
    EXPECT_FALSE(PropertyList::read(directory.file("missing.plist")));
    // A value that cannot be serialized makes write fail.
    EXPECT_FALSE(PropertyList::write(Value(), path));
    EXPECT_EQ(PropertyList::read(path), Value(versions)); // a refused write leaves the file
}

} // namespace
} // namespace platform

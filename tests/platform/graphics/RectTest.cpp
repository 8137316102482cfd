/*
 * Checks `Rect` geometry and conversion. Intersection is tested in both argument orders over
 * named, parametrised cases. Further tests cover area, the null and empty states, equality, the
 * text description, and the round trip through a `Dictionary`. The last cases check the malformed
 * values `makeFromDictionary` refuses. Negative sizes behave as their standardized form, and the
 * null rectangle differs from the zero rectangle.
 */
#include "platform/graphics/Rect.h"

#include <gtest/gtest.h>

#include <limits>

namespace platform {
namespace {

struct IntersectionCase {
    const char* name;
    Rect a;
    Rect b;
    Rect expected;
};
// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const IntersectionCase& c, std::ostream* os) { *os << c.name; }


class RectIntersectionTest : public ::testing::TestWithParam<IntersectionCase> {};

TEST_P(RectIntersectionTest, GivesTheCommonPart) {
    const auto& c = GetParam();
    // The streamed description shows the actual intersection when the comparison fails.
    EXPECT_EQ(c.a.intersection(c.b), c.expected) << c.a.intersection(c.b).description();
    // Intersection must give the same result with its arguments swapped.
    EXPECT_EQ(c.b.intersection(c.a), c.expected);
}

// The lambda turns each case's name into its test name, so the names must be valid gtest
// identifiers. In "negativeSize", (100, 100, -50, -50) standardizes to (50, 50, 50, 50), and
// meeting (0, 0, 60, 60) leaves (50, 50, 10, 10). Edges that only touch give a zero-width
// rectangle, not null.
INSTANTIATE_TEST_SUITE_P(
    Cases, RectIntersectionTest,
    ::testing::Values(
        IntersectionCase{"overlap", Rect(0, 0, 100, 100), Rect(50, 25, 100, 100), Rect(50, 25, 50, 75)},
        IntersectionCase{"inside", Rect(0, 0, 1920, 1080), Rect(10, 20, 30, 40), Rect(10, 20, 30, 40)},
        IntersectionCase{"secondScreen", Rect(1920, 0, 1280, 800), Rect(2000, 100, 300, 200),
                         Rect(2000, 100, 300, 200)},
        IntersectionCase{"touchingEdge", Rect(0, 0, 1920, 1080), Rect(1920, 0, 100, 100), Rect(1920, 0, 0, 100)},
        IntersectionCase{"disjoint", Rect(0, 0, 10, 10), Rect(20, 20, 5, 5), Rect::null()},
        IntersectionCase{"negativeSize", Rect(100, 100, -50, -50), Rect(0, 0, 60, 60), Rect(50, 50, 10, 10)},
        IntersectionCase{"withNull", Rect(0, 0, 10, 10), Rect::null(), Rect::null()}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(RectTest, AreaIsZeroForTouchingAndNullIntersections) {
    EXPECT_EQ(Rect(0, 0, 1920, 1080).intersection(Rect(1920, 0, 100, 100)).area(), 0);
    EXPECT_EQ(Rect(0, 0, 10, 10).intersection(Rect(20, 20, 5, 5)).area(), 0);
    // Area uses the magnitudes of the size: 4 x 3 = 12.
    EXPECT_EQ(Rect(5, 5, -4, 3).area(), 12);
}

TEST(RectTest, NullAndEmpty) {
    EXPECT_TRUE(Rect::null().isNull());
    EXPECT_TRUE(Rect::null().isEmpty());
    EXPECT_FALSE(Rect(0, 0, 0, 5).isNull());
    EXPECT_TRUE(Rect(0, 0, 0, 5).isEmpty());
    EXPECT_FALSE(Rect(0, 0, 1, 1).isEmpty());
    EXPECT_EQ(Rect::null().width(), 0);
}

TEST(RectTest, EqualityComparesStandardizedRectangles) {
    // A negative size runs back from the origin: 10 - 10 = 0 on each axis.
    EXPECT_EQ(Rect(10, 10, -10, -10), Rect(0, 0, 10, 10));
    EXPECT_NE(Rect(0, 0, 10, 10), Rect(0, 0, 10, 11));
    // The null rectangle is not the zero rectangle at the origin.
    EXPECT_NE(Rect::null(), Rect());
    // A rectangle with an infinite coordinate compares equal to null.
    EXPECT_EQ(Rect::null(), Rect(std::numeric_limits<double>::infinity(), 0, 3, 3));
}

TEST(RectTest, DescriptionListsOriginAndSize) {
    EXPECT_EQ(Rect(-1280, 0.5, 1920, 1080).description(), "(-1280, 0.5, 1920, 1080)");
}

TEST(RectTest, DictionaryRepresentationRoundTrips) {
    const Rect r(-1280, 0.5, 1280, 800);
    const Dictionary d = r.dictionaryRepresentation();
    // The keys come out in the order origin first, then size.
    EXPECT_EQ(d.keys(), (std::vector<std::string>{"X", "Y", "Width", "Height"}));
    EXPECT_EQ(Rect::makeFromDictionary(d), r);
    // A `Value` that wraps the dictionary is accepted as well as the `Dictionary` itself.
    EXPECT_EQ(Rect::makeFromDictionary(Value(d)), r);
}

TEST(RectTest, IntegerNumbersAreReadAsWell) {
    EXPECT_EQ(Rect::makeFromDictionary(Dictionary{{"X", 1}, {"Y", 2}, {"Width", 3}, {"Height", 4}}),
              Rect(1, 2, 3, 4));
}

// Each case holds one `Value` that `makeFromDictionary` must refuse.
struct BadDictionaryCase {
    const char* name;
    Value value;
};
void PrintTo(const BadDictionaryCase& c, std::ostream* os) { *os << c.name; }


class RectFromBadDictionaryTest : public ::testing::TestWithParam<BadDictionaryCase> {};

// Each case must give an empty result rather than a rectangle.
TEST_P(RectFromBadDictionaryTest, GivesNone) { EXPECT_FALSE(Rect::makeFromDictionary(GetParam().value)); }

// The cases refuse a missing key, a numeric string, a boolean, keys in the wrong case, an array of
// the four numbers, and an empty `Value`.
INSTANTIATE_TEST_SUITE_P(
    Cases, RectFromBadDictionaryTest,
    ::testing::Values(
        BadDictionaryCase{"missingHeight", Dictionary{{"X", 0}, {"Y", 0}, {"Width", 10}}},
        BadDictionaryCase{"textWidth", Dictionary{{"X", 0}, {"Y", 0}, {"Width", "10"}, {"Height", 10}}},
        BadDictionaryCase{"booleanX", Dictionary{{"X", true}, {"Y", 0}, {"Width", 10}, {"Height", 10}}},
        BadDictionaryCase{"lowerCaseKeys", Dictionary{{"x", 0}, {"y", 0}, {"width", 10}, {"height", 10}}},
        BadDictionaryCase{"notADictionary", Value(Array{Value(0), Value(0), Value(10), Value(10)})},
        BadDictionaryCase{"null", Value()}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace platform

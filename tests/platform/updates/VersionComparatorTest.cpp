// Version order, part by part: each row is checked both ways round, so an asymmetric answer
// shows up as well as a wrong one.
#include "platform/updates/VersionComparator.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct OrderCase {
    const char* older;
    const char* newer;
};

class VersionOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(VersionOrder, OlderComesFirstEitherWayRound) {
    const auto& c = GetParam();
    EXPECT_EQ(VersionComparator::compare(c.older, c.newer), std::strong_ordering::less) << c.older << " < " << c.newer;
    EXPECT_EQ(VersionComparator::compare(c.newer, c.older), std::strong_ordering::greater) << c.newer << " > " << c.older;
}

INSTANTIATE_TEST_SUITE_P(Updates, VersionOrder,
                         ::testing::Values(OrderCase{"1.9", "1.10"},         // numbers, not text
                                           OrderCase{"1.0", "1.0.1"},        // a further number is newer
                                           OrderCase{"1.0b1", "1.0"},        // a further word is older
                                           OrderCase{"1.0b1", "1.0.1"},      // a number beats a word
                                           OrderCase{"1.0a2", "1.0b1"},      // words as text
                                           OrderCase{"1.0b2", "1.0b10"},     // numbers after words
                                           OrderCase{"99", "100"},           // build numbers
                                           OrderCase{"", "1"},               // nothing is older than anything
                                           OrderCase{"1.0.0-beta.3", "1.0.0"},
                                           // beyond 64 bits: compared by length, never overflows
                                           OrderCase{"99999999999999999999", "100000000000000000000"}));

struct SameCase {
    const char* lhs;
    const char* rhs;
};

class VersionSame : public ::testing::TestWithParam<SameCase> {};

TEST_P(VersionSame, CompareEqualEitherWayRound) {
    const auto& c = GetParam();
    EXPECT_EQ(VersionComparator::compare(c.lhs, c.rhs), std::strong_ordering::equal);
    EXPECT_EQ(VersionComparator::compare(c.rhs, c.lhs), std::strong_ordering::equal);
}

INSTANTIATE_TEST_SUITE_P(Updates, VersionSame,
                         ::testing::Values(SameCase{"1.0", "1.0"}, SameCase{"1.0", "1.0.0"},  // trailing zeros
                                           SameCase{"1.01", "1.1"},                           // leading zeros
                                           SameCase{"1-0", "1.0"},                            // any separator
                                           SameCase{"", "..."}));

} // namespace
} // namespace platform

// Deadline arithmetic: saturates at the end of the clock's range instead of wrapping, and NaN,
// infinite and negative delays land on "never" or "now".
#include "platform/dispatch/DispatchTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace platform {
namespace {

// The next three constants feed the edge cases below: a finite delta too large for the clock, the
// largest double, and infinity.
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double largest = std::numeric_limits<double>::max();
const double nan = std::nan("");

// never means the result equals distantFuture(), at means a finite point equal to Sum::at, and
// zero means the result is clamped to the start of the clock.
enum class Lands { never, at, zero };

// One case: DispatchTime{base} + delta, and where that sum is expected to land.
struct Sum {
    double base;
    double delta;
    Lands lands;
    double at = 0;  // for Lands::at
};

// Googletest uses this to label a failing case; it prints only the operands, not the expected
// landing.
void PrintTo(const Sum& sum, std::ostream* os) { *os << sum.base << " + " << sum.delta; }

class DispatchTimeSum : public ::testing::TestWithParam<Sum> {};

TEST_P(DispatchTimeSum, SaturatesWithoutWrapping) {
    const auto& sum = GetParam();
    // base goes in raw through the constructor, so out-of-range bases check that operator+ brings
    // the base into range before it adds.
    const DispatchTime result = DispatchTime{sum.base} + sum.delta;
    switch (sum.lands) {
    case Lands::never:
        EXPECT_TRUE(result.isDistantFuture()) << result.seconds;
        // Every overflow must also compare equal to the one distantFuture() value, not just report
        // isDistantFuture().
        EXPECT_EQ(result, DispatchTime::distantFuture());
        break;
    case Lands::at:
        EXPECT_FALSE(result.isDistantFuture());
        EXPECT_DOUBLE_EQ(result.seconds, sum.at);
        break;
    case Lands::zero:
        // Exact comparison: a negative sum is clamped to 0, not left as a small negative value.
        EXPECT_EQ(result.seconds, 0);
        break;
    }
}

// Worked cases: latestSeconds + 1 lands on never, but (latestSeconds - 1) + 1 lands on
// latestSeconds. -5 + 1 lands at 1, so -5 becomes 0 first; otherwise -4 would land on zero. 1e300
// + -1e300 lands on never because the base is already never before it is added, not 0.
INSTANTIATE_TEST_SUITE_P(
    Deadlines, DispatchTimeSum,
    ::testing::Values(Sum{100, 1.5, Lands::at, 101.5}, Sum{100, -1, Lands::at, 99}, Sum{100, 0, Lands::at, 100},
                      Sum{100, 1e10, Lands::never}, Sum{100, 1e300, Lands::never}, Sum{100, largest, Lands::never},
                      Sum{100, inf, Lands::never}, Sum{100, nan, Lands::never}, Sum{100, -1e300, Lands::zero},
                      Sum{100, -largest, Lands::zero}, Sum{100, -inf, Lands::zero},
                      Sum{DispatchTime::latestSeconds, 0, Lands::at, DispatchTime::latestSeconds},
                      Sum{DispatchTime::latestSeconds, 1, Lands::never},
                      Sum{DispatchTime::latestSeconds - 1, 1, Lands::at, DispatchTime::latestSeconds},
                      // A raw value outside the range is brought into it first.
                      Sum{1e300, -1e300, Lands::never}, Sum{nan, -1, Lands::never}, Sum{-5, 1, Lands::at, 1},
                      Sum{inf, -inf, Lands::never}, Sum{inf, -largest, Lands::never}));

TEST(DispatchTime, DistantFutureIsLaterThanEveryPointAndNoDistanceFromItself) {
    const DispatchTime never = DispatchTime::distantFuture();
    EXPECT_LT(DispatchTime{DispatchTime::latestSeconds}, never);
    // Subtracting gives plain seconds: two never points are 0 apart, never minus a finite point is
    // +inf, and the reverse is -inf.
    EXPECT_EQ(never - never, 0);
    EXPECT_EQ(never - DispatchTime{5}, inf);
    EXPECT_EQ(DispatchTime{5} - never, -inf);
    EXPECT_EQ(DispatchTime{7} - DispatchTime{5}, 2);
}

TEST(DispatchTime, NormalizedKeepsPointsInTheRange) {
    EXPECT_EQ(DispatchTime{-1}.normalized().seconds, 0);
    EXPECT_EQ(DispatchTime{nan}.normalized(), DispatchTime::distantFuture());
    // 1e10 is beyond latestSeconds, so normalizing it yields never, just as adding 1e10 to 100 did
    // in the table.
    EXPECT_EQ(DispatchTime{1e10}.normalized(), DispatchTime::distantFuture());
    EXPECT_EQ(DispatchTime{12.5}.normalized().seconds, 12.5);
}

} // namespace
} // namespace platform

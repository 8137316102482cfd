#pragma once
// A point on the dispatch clock, in seconds. The threaded backend reads the monotonic clock; the
// manual backend (tests) reads its virtual clock. Any thread.
//
// The clock names points from 0 up to `latestSeconds`; beyond that lies `distantFuture()`, which
// means "never". Arithmetic saturates instead of wrapping: a delay that is NaN, +infinity or
// reaches past the range gives distantFuture(); a negative delay (or -infinity) gives a point in
// the past, which the queues treat as now. distantFuture() plus or minus anything stays
// distantFuture(). A DispatchTime built directly from a raw value is brought into range the same
// way wherever a queue or timer takes it (see normalized()).
#include <compare>
#include <limits>

namespace platform {

struct DispatchTime {
    // About 126 years: far beyond any uptime, and still exact in nanoseconds of a 64-bit count.
    static constexpr double latestSeconds = 4.0e9;
    // The longest delay worth asking for from now; anything longer is effectively never.
    static constexpr double maximumDelay = 1.0e9;

    double seconds = 0;

    static DispatchTime now();
    static constexpr DispatchTime distantFuture() { return {std::numeric_limits<double>::infinity()}; }

    // NaN and points past latestSeconds become distantFuture(); points before 0 become 0.
    DispatchTime normalized() const;
    bool isDistantFuture() const { return normalized().seconds == distantFuture().seconds; }

    DispatchTime operator+(double delta) const;
    // distantFuture() - distantFuture() is 0; otherwise the plain difference (infinite when one
    // side is distantFuture()).
    double operator-(DispatchTime other) const;
    auto operator<=>(const DispatchTime&) const = default;
};

} // namespace platform

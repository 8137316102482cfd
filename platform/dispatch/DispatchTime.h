#pragma once
// A point on the dispatch clock, in seconds. The threaded backend reads the monotonic clock; the
// manual backend (tests) reads its virtual clock. Any thread.
#include <compare>

namespace platform {

struct DispatchTime {
    double seconds = 0;

    static DispatchTime now();
    DispatchTime operator+(double delta) const { return {seconds + delta}; }
    double operator-(DispatchTime other) const { return seconds - other.seconds; }
    auto operator<=>(const DispatchTime&) const = default;
};

} // namespace platform

/*
 * Reads a platform value as an exact integer: integers pass straight through, and real numbers
 * only when finite, whole and within range. The 32-bit reading narrows the 64-bit one and rejects
 * anything outside its range.
 */
#include "framework/display/window/WindowInfoKeys.h"

#include <cmath>
#include <limits>

namespace velmora {

std::optional<std::int64_t> exactInt64(const platform::Value& value) {
    if (auto integer = value.intValue()) return integer;
    if (value.kind() != platform::Value::Kind::real) return std::nullopt;
    const double real = *value.doubleValue();
    // 2^63 itself is not representable as int64; everything below it in magnitude is.
    constexpr double limit = 9223372036854775808.0;
    // For example, 3.0 gives 3, while 3.5 and NaN give none; -2^63 is accepted because int64 holds
    // it.
    if (!std::isfinite(real) || std::trunc(real) != real || real < -limit || real >= limit) return std::nullopt;
    return static_cast<std::int64_t>(real);
}

std::optional<std::int32_t> exactInt32(const platform::Value& value) {
    auto wide = exactInt64(value);
    if (!wide || *wide < std::numeric_limits<std::int32_t>::min() || *wide > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(*wide);
}

} // namespace velmora

#pragma once
// How a JSON reader keeps a whole number that fits no signed 64-bit value: as a double, like any
// number too large for an integer. Shared by the JSON readers of this folder. Any thread.
#include "platform/foundation/Value.h"

#include <cstdint>
#include <limits>

namespace platform {

inline Value jsonUnsignedValue(std::uint64_t value) {
    if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return Value(static_cast<std::int64_t>(value));
    return Value(static_cast<double>(value));
}

} // namespace platform

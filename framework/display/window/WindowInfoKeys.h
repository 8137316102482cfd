#pragma once
// The window server's window-info keys and the integral readings of their numbers.
#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>

namespace velmora {

struct WindowInfoKeys {
    WindowInfoKeys() = delete;

    static inline const std::string ownerPID = "kCGWindowOwnerPID";
    static inline const std::string bounds = "kCGWindowBounds";
    static inline const std::string name = "kCGWindowName";
    static inline const std::string layer = "kCGWindowLayer";
    static inline const std::string number = "kCGWindowNumber";
};

// A number with an integral value that fits exactly; none for text, fractions and out-of-range
// values.
std::optional<std::int64_t> exactInt64(const platform::Value& value);
std::optional<std::int32_t> exactInt32(const platform::Value& value);

} // namespace velmora

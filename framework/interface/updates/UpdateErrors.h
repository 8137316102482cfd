#pragma once
// Classifies errors of the update framework by code alone, whatever their domain. Any thread.
#include <cstdint>

namespace platform {
class Error;
}

namespace velmora {

inline constexpr std::int64_t appcastErrorCode = 1002;
inline constexpr std::int64_t runningFromDiskImageErrorCode = 1003;

// The application runs from a disk image and cannot update itself (code 1003).
bool isUpdateRunningFromDiskImageError(const platform::Error& error);
// The feed could not be loaded or read (code 1002).
bool isAppcastError(const platform::Error& error);

} // namespace velmora

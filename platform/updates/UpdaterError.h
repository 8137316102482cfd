#pragma once
// The update layer's errors, in a domain of its own. Their codes are what callers test:
// appcastError for any feed that cannot be fetched or read (none set, refused, unreachable, an
// HTTP failure, not an appcast), runningFromDiskImage when the application runs from a read-only
// volume and cannot replace itself. Any thread.
#include "platform/foundation/Error.h"

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

namespace UpdaterError {

inline constexpr const char* domain = "VelmoraUpdaterErrorDomain";

inline constexpr std::int64_t appcastError = 1002;
inline constexpr std::int64_t runningFromDiskImage = 1003;

// An appcastError with the description and, when there is one, the error underneath.
Error appcast(std::string description, const std::optional<Error>& underlying = std::nullopt);
Error runningFromDiskImageError();

} // namespace UpdaterError

} // namespace platform

#pragma once
// Severity of a record handed to the logging facility. Any thread.
#include <string_view>

namespace platform {

enum class LogFacilityLevel { debug, info, warn, error };

// "debug", "info", "warn", "error".
std::string_view levelName(LogFacilityLevel level);

} // namespace platform

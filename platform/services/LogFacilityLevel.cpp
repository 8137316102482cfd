/*
 * Maps each level to its lowercase name; a value outside the enumerators gets "unknown".
 */
#include "platform/services/LogFacilityLevel.h"

namespace platform {

std::string_view levelName(LogFacilityLevel level) {
    switch (level) {
    case LogFacilityLevel::debug: return "debug";
    case LogFacilityLevel::info: return "info";
    case LogFacilityLevel::warn: return "warn";
    case LogFacilityLevel::error: return "error";
    }
    return "unknown";
}

} // namespace platform

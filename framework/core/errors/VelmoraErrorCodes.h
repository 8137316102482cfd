#pragma once
// Error codes of the system's own error domain.
#include <cstdint>
#include <optional>

namespace velmora {

enum class VelmoraErrorCodes : std::int64_t {
    noResponseFromRequest = 101,
    errorResponseFromRequest = 102,
    noUpdaterAvailable = 201,
};

// None for every integer that is not one of the codes.
inline std::optional<VelmoraErrorCodes> makeVelmoraErrorCode(std::int64_t rawValue) {
    switch (rawValue) {
    case 101: return VelmoraErrorCodes::noResponseFromRequest;
    case 102: return VelmoraErrorCodes::errorResponseFromRequest;
    case 201: return VelmoraErrorCodes::noUpdaterAvailable;
    default: return std::nullopt;
    }
}

} // namespace velmora

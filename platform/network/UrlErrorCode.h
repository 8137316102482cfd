#pragma once
// Codes of the URL loading errors (domain NSURLErrorDomain), as the platform numbers them.
#include <cstdint>

namespace platform::UrlErrorCode {

inline constexpr std::int64_t unknown = -1;
inline constexpr std::int64_t cancelled = -999;
inline constexpr std::int64_t badUrl = -1000;
inline constexpr std::int64_t timedOut = -1001;
inline constexpr std::int64_t unsupportedUrl = -1002;
inline constexpr std::int64_t cannotFindHost = -1003;
inline constexpr std::int64_t cannotConnectToHost = -1004;
inline constexpr std::int64_t networkConnectionLost = -1005;
inline constexpr std::int64_t httpTooManyRedirects = -1007;
inline constexpr std::int64_t resourceUnavailable = -1008;
inline constexpr std::int64_t notConnectedToInternet = -1009;
inline constexpr std::int64_t badServerResponse = -1011;
inline constexpr std::int64_t insecureConnectionRefused = -1022;  // plain http to a non-loopback host
inline constexpr std::int64_t fileDoesNotExist = -1100;
inline constexpr std::int64_t secureConnectionFailed = -1200;

} // namespace platform::UrlErrorCode

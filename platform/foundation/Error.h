#pragma once
// The platform error: a domain, an integer code and user information. A plain value (copyable,
// immutable once made); it is also an Object so it can travel inside a Value, and a
// std::exception so an operation may throw it. Any thread.
//
// description() is what logs and reports show. It never prints request headers or credentials:
// see isSensitiveUserInfoEntry() below for the rule.
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace platform {

// User-info keys with a meaning to the platform.
inline constexpr const char* NSLocalizedDescriptionKey = "NSLocalizedDescription";
inline constexpr const char* NSLocalizedFailureReasonErrorKey = "NSLocalizedFailureReason";
inline constexpr const char* NSUnderlyingErrorKey = "NSUnderlyingError";

// Domain of URL loading errors (cancelled = -999, timed out = -1001, ...).
inline constexpr const char* NSURLErrorDomain = "NSURLErrorDomain";

class Error : public Object, public std::exception {
public:
    Error(std::string domain, std::int64_t code, Dictionary userInfo = {});

    const std::string& domain() const { return domain_; }
    std::int64_t code() const { return code_; }
    const Dictionary& userInfo() const { return userInfo_; }

    // The text under NSLocalizedDescriptionKey; without one, the platform's generic
    // "The operation couldn’t be completed. (<domain> error <code>.)".
    std::string localizedDescription() const;
    // The text under NSLocalizedFailureReasonErrorKey, if any.
    std::optional<std::string> localizedFailureReason() const;

    // Error Domain=<domain> Code=<code> "<localized description>" UserInfo={key=value, ...}
    // Sensitive user-info entries are left out (nested dictionaries and arrays are filtered the
    // same way); "UserInfo=..." is left out when nothing remains.
    std::string description() const;

    // std::exception: the description.
    const char* what() const noexcept override { return what_.c_str(); }

private:
    std::string domain_;
    std::int64_t code_ = 0;
    Dictionary userInfo_;
    std::string what_;
};

// The rule description() applies to every user-info entry, also inside nested dictionaries:
// - by key: the key, lower-cased with everything but letters and digits removed, contains
//   "header", "authoriz", "credential", "password", "passwd", "apikey", "secret", "token" or
//   "cookie" (so "allHTTPHeaderFields", "Authorization", "api_key", "X-API-Key" are all dropped);
// - by value: see isSensitiveValue().
bool isSensitiveUserInfoEntry(std::string_view key, const Value& value);
// A text or URL value that carries credentials: text starting with an HTTP authorization scheme
// ("Basic ", "Bearer ", "Digest ", any case), or a URL (text or Url) with user information
// ("scheme://user:password@host").
bool isSensitiveValue(const Value& value);

} // namespace platform

#pragma once
// What one load gives: either a response with its body, or an error (domain NSURLErrorDomain,
// with the failing URL under "NSErrorFailingURLStringKey"). Plain value; any thread.
#include "platform/foundation/Error.h"
#include "platform/network/HttpUrlResponse.h"

#include <optional>
#include <string>

namespace platform {

inline constexpr const char* NSErrorFailingURLStringKey = "NSErrorFailingURLStringKey";

struct UrlLoadResult {
    std::optional<HttpUrlResponse> response;
    std::string data;
    std::optional<Error> error;

    static UrlLoadResult success(HttpUrlResponse response, std::string data);
    // An error in NSURLErrorDomain with the failing URL's text in its user info (when known).
    static UrlLoadResult failure(std::int64_t code, const std::optional<Url>& failingUrl, std::string description = {});
};

} // namespace platform

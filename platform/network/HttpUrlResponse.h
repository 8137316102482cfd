#pragma once
// The response to an HTTP request: its URL, status code and header fields. Plain value; any thread.
#include "platform/foundation/Url.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace platform {

struct HttpUrlResponse {
    std::optional<Url> url;
    std::int64_t statusCode = 0;
    std::map<std::string, std::string> headers;
};

} // namespace platform

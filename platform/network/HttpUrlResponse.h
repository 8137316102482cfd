#pragma once
// The response to an HTTP request: its URL, status code and header fields. A file or a served
// site's page gets status 200 and its MIME type. Plain value; any thread.
#include "platform/foundation/Url.h"
#include "platform/network/HeaderFields.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace platform {

struct HttpUrlResponse {
    std::optional<Url> url;
    std::int64_t statusCode = 0;
    std::map<std::string, std::string> headers;  // names as the server sent them (last one wins)
    std::string mimeType;                        // "text/html" etc., without parameters; may be empty

    // Case-insensitive lookup of a header field.
    std::optional<std::string> valueForHeader(const std::string& name) const { return headerValue(headers, name); }
};

} // namespace platform

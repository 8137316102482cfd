#pragma once
// An HTTP request as the URL session takes it. Plain value; any thread.
#include "platform/foundation/Url.h"

#include <map>
#include <optional>
#include <string>

namespace platform {

struct UrlRequest {
    UrlRequest() = default;
    explicit UrlRequest(std::optional<Url> requestUrl) : url(std::move(requestUrl)) {}

    std::optional<Url> url;
    std::string httpMethod = "GET";
    std::map<std::string, std::string> headers;  // never rendered into logs or error texts
    std::string body;
    double timeoutInterval = 60;

    void setValue(const std::string& value, const std::string& header) { headers[header] = value; }
};

} // namespace platform

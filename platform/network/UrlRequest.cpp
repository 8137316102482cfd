/*
 * Answers header lookups through headerValue and decides whether a request carries credentials.
 */
#include "platform/network/UrlRequest.h"

#include "platform/network/HeaderFields.h"

namespace platform {

std::optional<std::string> UrlRequest::valueForHeader(const std::string& header) const {
    return headerValue(headers, header);
}

bool UrlRequest::carriesCredentials() const {
    if (valueForHeader("Authorization")) return true;
    if (!url) return false;
    // "scheme://user@host": an '@' in the authority.
    const auto& text = url->absoluteString();
    auto start = text.find("://");
    if (start == std::string::npos) return false;
    start += 3;
    auto end = text.find_first_of("/?#", start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start).find('@') != std::string::npos;
}

} // namespace platform

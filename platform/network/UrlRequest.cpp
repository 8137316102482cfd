#include "platform/network/UrlRequest.h"

#include <algorithm>
#include <cctype>

namespace platform {

namespace {

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

} // namespace

std::optional<std::string> UrlRequest::valueForHeader(const std::string& header) const {
    for (const auto& [name, value] : headers)
        if (equalsIgnoringCase(name, header)) return value;
    return std::nullopt;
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

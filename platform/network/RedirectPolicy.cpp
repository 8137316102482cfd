/*
 * Decides, one hop at a time, where a redirect points and whether it is followed: target reads the
 * status and Location, refusal checks the scheme and host of the resolved URL, and turnsIntoGet
 * tells whether the next request changes its method.
 */
#include "platform/network/RedirectPolicy.h"

#include "platform/network/ThisComputer.h"
#include "platform/network/UrlErrorCode.h"

namespace platform {

std::optional<Url> RedirectPolicy::target(const HttpUrlResponse& response, const Url& from) {
    const auto status = response.statusCode;
    // Other 3xx statuses, 300 or 304 say, are not redirects here and reach the caller as ordinary
    // responses.
    if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308) return std::nullopt;
    const auto location = response.valueForHeader("Location");
    if (!location || location->empty()) return std::nullopt;
    // Resolving against this hop's URL lets a relative Location such as /next keep from's scheme
    // and host.
    return Url::parse(*location, from);
}

std::optional<RedirectPolicy::Refusal> RedirectPolicy::refusal(const Url& from, const Url& to) {
    const auto scheme = to.scheme();
    if (scheme != "http" && scheme != "https")
        return Refusal{UrlErrorCode::unsupportedUrl, "redirect to a scheme other than http and https"};
    if (scheme == "http" && from.scheme() == "https")
        return Refusal{UrlErrorCode::insecureConnectionRefused, "redirect from https to plain http"};
    const auto host = to.host();
    if (!host || host->empty()) return Refusal{UrlErrorCode::badUrl, "redirect to no host"};
    if (scheme == "http" && !ThisComputer::isLoopbackHost(*host))
        return Refusal{UrlErrorCode::insecureConnectionRefused, "redirect to plain http off this computer"};
    return std::nullopt;
}

bool RedirectPolicy::turnsIntoGet(int statusCode, const std::string& method) {
    // 307 and 308 always keep method and body; 301 and 302 change only a POST, so a PUT redirected
    // by 302 stays a PUT.
    return statusCode == 303 || ((statusCode == 301 || statusCode == 302) && method == "POST");
}

} // namespace platform

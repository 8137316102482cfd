#pragma once
// An HTTP request as the URL session and the web view take it. Plain value; any thread.
#include "platform/foundation/Url.h"

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class ByteBudget;

struct UrlRequest {
    // How a load may use cached responses. Nothing is cached here, so every policy loads from
    // the origin; the value is kept for those who read it back.
    enum class CachePolicy {
        useProtocolCachePolicy,
        reloadIgnoringLocalCacheData,
        returnCacheDataElseLoad,
        returnCacheDataDontLoad,
    };

    UrlRequest() = default;
    explicit UrlRequest(std::optional<Url> requestUrl) : url(std::move(requestUrl)) {}

    std::optional<Url> url;
    std::string httpMethod = "GET";
    std::map<std::string, std::string> headers;  // never rendered into logs or error texts
    std::string body;
    double timeoutInterval = 60;  // seconds without progress before the load fails (-1001)
    CachePolicy cachePolicy = CachePolicy::useProtocolCachePolicy;
    // Whether the load may connect to this computer at all. Even when true, it may only when its
    // own URL names this computer by address (loopback or an address of its interfaces): a name
    // or a redirect that leads to this computer from elsewhere is refused either way. False for
    // what a page of another computer asks for (its frames): then no connection of the load, the
    // redirects' included, goes to an address of this computer, whatever name led there.
    bool mayReachThisComputer = true;
    // The poll page's own load and the update check: their name lookups may take the places kept
    // from frames (NameLookups::Share::reserved), so frames waiting on names never starve them.
    bool usesReservedLookups = false;
    // When set, the body's bytes are taken from this budget, shared with other loads (a page's
    // frames); a body that would go past it is cut off (resourceUnavailable).
    std::shared_ptr<ByteBudget> byteBudget;
    // The most body bytes this load takes: the transfer stops as they arrive past it
    // (resourceUnavailable). The loading system's own bound is the most any request gets.
    static constexpr std::size_t largestBody = 64u * 1024u * 1024u;
    std::size_t maximumBodyBytes = largestBody;
    // What the body may take: the request's own maximum, never past the loading system's bound.
    std::size_t bodyLimit() const { return maximumBodyBytes < largestBody ? maximumBodyBytes : largestBody; }

    void setValue(const std::string& value, const std::string& header) { headers[header] = value; }
    // Case-insensitive lookup of a header field.
    std::optional<std::string> valueForHeader(const std::string& header) const;
    // Whether the request carries credentials: an Authorization header or user information in
    // its URL. Redirects are never followed for such a request.
    bool carriesCredentials() const;
};

} // namespace platform

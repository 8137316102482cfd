#pragma once
// Which redirects a load follows, hop by hop: to http or https only; never from https to plain
// http; plain http only to this computer by loopback (as for any load). Whether the hop may
// connect to this computer is decided when it connects (UrlLoader). Plain functions; any thread.
#include "platform/foundation/Url.h"
#include "platform/network/HttpUrlResponse.h"

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

class RedirectPolicy {
public:
    static constexpr int maximumRedirects = 10;

    struct Refusal {
        std::int64_t code;  // UrlErrorCode
        std::string reason;
    };

    // Where a response sends its request: a 301, 302, 303, 307 or 308 status with a Location,
    // resolved against `from`. None for any other response.
    static std::optional<Url> target(const HttpUrlResponse& response, const Url& from);
    // Why the redirect from `from` to `to` is not followed; none when it may be.
    static std::optional<Refusal> refusal(const Url& from, const Url& to);
    // Whether the next hop asks with GET and no body: 303, and 301 or 302 after a POST.
    static bool turnsIntoGet(int statusCode, const std::string& method);
};

} // namespace platform

#pragma once
// One hop of a load over http or https, through libcurl. Its host is looked up by NameLookups (the
// context's share, within the bound; abandoned when the load is cancelled or out of time), never
// by libcurl itself, whose own lookups are refused; then checked: a hop that may not reach this
// computer goes to none of its addresses (cannotConnectToHost, saying so), by the host's spelling,
// the addresses found, and each connection's address as a backstop. Redirects are not followed
// here: the hop's response, redirects included, is the result. The body stops at the request's
// maximumBodyBytes and byte budget as it arrives; a cancelled hop ends within tens of
// milliseconds. No proxy is used. Any thread except the main thread (it blocks).
#include "platform/network/NameLookups.h"
#include "platform/network/UrlLoadResult.h"
#include "platform/network/UrlRequest.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace platform {

// What a load carries from hop to hop.
struct HopContext {
    std::function<bool()> cancelled;
    std::chrono::steady_clock::time_point deadline;
    bool mayReachThisComputer = false;
    NameLookups::Share share = NameLookups::Share::ordinary;
    // The answer for the first hop's name, when it was looked up before the load took a thread.
    std::optional<std::pair<std::string, NameLookups::Answer>> found;
    // A later hop waits for its name holding the load's thread: an ordinary one is refused a lookup
    // (cannotFindHost) rather than queue when every place is taken.
    bool redirected = false;

    double secondsLeft() const { return std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count(); }
};

class HttpHop {
public:
    static UrlLoadResult load(const UrlRequest& hop, HopContext& context);
    // The name a hop to `url` looks up: none for an address, a loopback name or a URL without host.
    static std::optional<std::string> nameToLookUp(const Url& url);
};

} // namespace platform

/*
 * Holds the pieces of a URI reference. isValid asks liburiparser whether the text parses as one.
 * split cuts text with the plain scan of RFC 3986 appendix B and checks nothing itself, so callers
 * run isValid first. join adds each separator only for a piece that is present.
 */
#include "platform/foundation/UriReference.h"

#include <uriparser/Uri.h>

namespace platform {

bool UriReference::isValid(std::string_view text) {
    if (text.empty()) return false;
    UriUriA uri;
    const char* errorPos = nullptr;
    int result = uriParseSingleUriExA(&uri, text.data(), text.data() + text.size(), &errorPos);
    if (result == URI_SUCCESS) uriFreeUriMembersA(&uri);
    return result == URI_SUCCESS;
}

UriReference UriReference::split(std::string_view rest) {
    UriReference out;
    auto schemeEnd = rest.find_first_of(":/?#");
    // A scheme needs at least one character before a ":" that comes ahead of any "/", "?" or "#":
    // "a/b:c" and ":x" have none.
    if (schemeEnd != std::string_view::npos && schemeEnd > 0 && rest[schemeEnd] == ':') {
        out.scheme = std::string(rest.substr(0, schemeEnd));
        rest.remove_prefix(schemeEnd + 1);
    }
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        // find_first_of gives npos when nothing follows the authority; min clamps it, so the
        // authority runs to the end: in "//h" it is "h".
        auto end = std::min(rest.size(), rest.find_first_of("/?#"));
        std::string_view authority = rest.substr(0, end);
        rest.remove_prefix(end);
        out.hasAuthority = true;
        // A user-info part cannot hold "@", nor a host ":" (an IP literal is in brackets).
        if (auto at = authority.find('@'); at != std::string_view::npos) {
            out.userInfo = std::string(authority.substr(0, at));
            authority.remove_prefix(at + 1);
        }
        std::string_view portText;
        // With "[::1]:80" close is 4, the host is "::1" and the port text "80". With no "]" the
        // host runs to the end.
        if (!authority.empty() && authority.front() == '[') {
            auto close = std::min(authority.size(), authority.find(']'));
            out.host = std::string(authority.substr(1, close - 1));
            authority.remove_prefix(std::min(authority.size(), close + 1));
            if (!authority.empty() && authority.front() == ':') portText = authority.substr(1);
        } else {
            auto colon = authority.find(':');
            out.host = std::string(authority.substr(0, colon));
            if (colon != std::string_view::npos) portText = authority.substr(colon + 1);
        }
        // Ports beyond what an int holds are no ports.
        if (!portText.empty() && portText.size() <= 9) out.port = std::stoi(std::string(portText));
    }
    auto pathEnd = std::min(rest.size(), rest.find_first_of("?#"));
    out.path = std::string(rest.substr(0, pathEnd));
    rest.remove_prefix(pathEnd);
    if (!rest.empty() && rest.front() == '?') {
        auto end = std::min(rest.size(), rest.find('#'));
        // The query skips its "?", hence start 1 and length end - 1: "?a=1#f" gives "a=1" and
        // leaves "#f".
        out.query = std::string(rest.substr(1, end - 1));
        rest.remove_prefix(end);
    }
    if (!rest.empty() && rest.front() == '#') out.fragment = std::string(rest.substr(1));
    return out;
}

std::string UriReference::join() const {
    std::string out;
    if (scheme) out += *scheme + ":";
    if (hasAuthority) {
        out += "//";
        if (userInfo) out += *userInfo + "@";
        // Only an IP literal holds ":" in its host, so the brackets split removed are put back:
        // "::1" becomes "[::1]".
        out += host.find(':') != std::string::npos ? "[" + host + "]" : host;
        if (port) out += ":" + std::to_string(*port);
    }
    out += path;
    if (query) out += "?" + *query;
    if (fragment) out += "#" + *fragment;
    return out;
}

} // namespace platform

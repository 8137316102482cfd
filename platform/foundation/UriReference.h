#pragma once
// The pieces of a URI reference as written (RFC 3986, appendix B), shared by Url and
// UrlComponents. Validation goes through liburiparser. Any thread.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct UriReference {
    std::optional<std::string> scheme;
    bool hasAuthority = false;
    std::optional<std::string> userInfo; // percent-encoded
    std::string host;                    // percent-encoded; an IP literal without its brackets
    std::optional<int> port;
    std::string path; // percent-encoded
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    // Whether `text` is a URI reference (empty text is not).
    static bool isValid(std::string_view text);
    // Splits text that isValid() accepted.
    static UriReference split(std::string_view text);
    // The text again: scheme ":" "//" user-info "@" host ":" port path "?" query "#" fragment.
    std::string join() const;
};

} // namespace platform

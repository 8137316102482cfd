#pragma once
// Builds and takes apart URLs piece by piece (RFC 3986). Pieces set as plain text are
// percent-encoded for their place: in the path everything but unreserved characters,
// sub-delimiters, ":", "@" and the "/" separator; in query item names and values also "&", "=",
// "+" and "#" so an item cannot change the query's structure. A plain value; any thread.
#include "platform/foundation/Url.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct UrlQueryItem {
    std::string name;
    std::optional<std::string> value; // none: the item is written without "="
    bool operator==(const UrlQueryItem&) const = default;
};

class UrlComponents {
public:
    UrlComponents() = default;
    // The pieces of `url` as written (not resolved against anything).
    explicit UrlComponents(const Url& url);
    // None when the text is not a URI reference.
    static std::optional<UrlComponents> parse(std::string_view text);

    const std::optional<std::string>& scheme() const { return scheme_; }
    void setScheme(std::optional<std::string> scheme) { scheme_ = std::move(scheme); }

    std::optional<std::string> host() const; // percent-decoded
    void setHost(std::optional<std::string> host);
    const std::optional<std::string>& percentEncodedHost() const { return host_; }

    const std::optional<int>& port() const { return port_; }
    void setPort(std::optional<int> port) { port_ = port; }

    std::string path() const; // percent-decoded
    void setPath(std::string_view path);
    const std::string& percentEncodedPath() const { return path_; }
    void setPercentEncodedPath(std::string path) { path_ = std::move(path); }

    std::optional<std::string> query() const; // percent-decoded
    const std::optional<std::string>& percentEncodedQuery() const { return query_; }
    void setPercentEncodedQuery(std::optional<std::string> query) { query_ = std::move(query); }
    // None when there is no query; an empty query ("?") gives an empty list.
    std::optional<std::vector<UrlQueryItem>> queryItems() const;
    // None removes the query; an empty list leaves an empty one ("?").
    void setQueryItems(const std::optional<std::vector<UrlQueryItem>>& items);

    std::optional<std::string> fragment() const; // percent-decoded
    void setFragment(std::optional<std::string> fragment);
    const std::optional<std::string>& percentEncodedFragment() const { return fragment_; }

    // The pieces joined: scheme ":" "//" user-info "@" host ":" port path "?" query "#" fragment.
    std::string string() const;
    // None when the joined text is no URI reference, or when there is a host and the path is
    // neither empty nor starts with "/".
    std::optional<Url> url() const;

private:
    std::optional<std::string> scheme_;
    std::optional<std::string> userInfo_; // percent-encoded, kept from a parsed URL
    std::optional<std::string> host_;     // percent-encoded
    std::optional<int> port_;
    std::string path_;                    // percent-encoded
    std::optional<std::string> query_;    // percent-encoded
    std::optional<std::string> fragment_; // percent-encoded
};

} // namespace platform

/*
 * Keeps every piece of a URL in percent-encoded form. Plain-text setters encode for the piece's
 * place, plain getters decode, and the percent-encoded accessors pass pieces through unchanged. A
 * Url is taken apart with UriReference::split, string() puts the pieces back with
 * UriReference::join, and url() checks the joined text with Url::parse.
 */
#include "platform/foundation/UrlComponents.h"

#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/UriReference.h"

namespace platform {

UrlComponents::UrlComponents(const Url& url) {
    auto reference = UriReference::split(url.absoluteString());
    scheme_ = reference.scheme;
    if (reference.hasAuthority) {
        userInfo_ = reference.userInfo;
        host_ = reference.host;
        port_ = reference.port;
    }
    path_ = reference.path;
    query_ = reference.query;
    fragment_ = reference.fragment;
}

std::optional<UrlComponents> UrlComponents::parse(std::string_view text) {
    auto url = Url::parse(text);
    if (!url) return std::nullopt;
    return UrlComponents(*url);
}

std::optional<std::string> UrlComponents::host() const {
    if (!host_) return std::nullopt;
    return percent::decode(*host_);
}

void UrlComponents::setHost(std::optional<std::string> host) {
    host_ = host ? std::optional(percent::encode(*host, percent::Place::host)) : std::nullopt;
}

std::string UrlComponents::path() const {
    return percent::decode(path_);
}

void UrlComponents::setPath(std::string_view path) {
    path_ = percent::encode(path, percent::Place::path);
}

std::optional<std::string> UrlComponents::query() const {
    if (!query_) return std::nullopt;
    return percent::decode(*query_);
}

std::optional<std::vector<UrlQueryItem>> UrlComponents::queryItems() const {
    if (!query_) return std::nullopt;
    std::vector<UrlQueryItem> items;
    // A bare "?" gives an empty list, not one item with an empty name.
    if (query_->empty()) return items;
    std::string_view rest = *query_;
    while (true) {
        auto end = std::min(rest.size(), rest.find('&'));
        std::string_view item = rest.substr(0, end);
        auto equals = item.find('=');
        if (equals == std::string_view::npos) {
            items.push_back({percent::decode(item), std::nullopt});
        } else {
            items.push_back(
                {percent::decode(item.substr(0, equals)), percent::decode(item.substr(equals + 1))});
        }
        // end equals the size once no "&" remains: "a=1&b" gives {a, "1"} and {b, none}, and "a&"
        // gives a second item with an empty name.
        if (end == rest.size()) break;
        rest.remove_prefix(end + 1);
    }
    return items;
}

void UrlComponents::setQueryItems(const std::optional<std::vector<UrlQueryItem>>& items) {
    if (!items) {
        query_.reset();
        return;
    }
    std::string query;
    for (const auto& item : *items) {
        // Comparing addresses puts "&" before every item but the first, even when the first item's
        // text is empty: an empty name followed by "x" gives "&x".
        if (!query.empty() || &item != &items->front()) query += '&';
        query += percent::encode(item.name, percent::Place::queryItem);
        if (item.value) query += "=" + percent::encode(*item.value, percent::Place::queryItem);
    }
    query_ = std::move(query);
}

std::optional<std::string> UrlComponents::fragment() const {
    if (!fragment_) return std::nullopt;
    return percent::decode(*fragment_);
}

void UrlComponents::setFragment(std::optional<std::string> fragment) {
    fragment_ = fragment ? std::optional(percent::encode(*fragment, percent::Place::fragment)) : std::nullopt;
}

std::string UrlComponents::string() const {
    UriReference reference;
    reference.scheme = scheme_;
    // Any authority piece is enough for "//"; an empty host_ still counts as present.
    reference.hasAuthority = host_ || userInfo_ || port_;
    reference.userInfo = userInfo_;
    reference.host = host_.value_or("");
    reference.port = port_;
    reference.path = path_;
    reference.query = query_;
    reference.fragment = fragment_;
    return reference.join();
}

std::optional<Url> UrlComponents::url() const {
    bool hasAuthority = host_ || userInfo_ || port_;
    // A path like "a" after a host would run into the authority ("//ha"), so it is refused.
    if (hasAuthority && !path_.empty() && path_.front() != '/') return std::nullopt;
    return Url::parse(string());
}

} // namespace platform

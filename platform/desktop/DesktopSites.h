#pragma once
// The web sites of the headless desktop: origins ("https://slides.example.com") with their pages,
// or origins that fail. While the object lives, the URL loading system asks it first (through a
// URL protocol), so pages load offline; URLs of other origins go on to the real network.
// A request for a declared origin gets the page whose path matches (exactly, or by a pattern
// ending in "*" that matches every path with that prefix; the query is ignored; the longest
// pattern wins), else a 404 page. Each answer is traced ("site: served <url> (200)",
// "site: failed <url> (error -1009)"). Thread-safe.
#include "platform/network/UrlProtocolRegistry.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

struct DesktopSitePage {
    std::string html;
    std::int64_t statusCode = 200;
    std::optional<std::int64_t> failure;  // a URL error code: the load fails instead
};

class DesktopSites {
public:
    DesktopSites();
    ~DesktopSites();
    DesktopSites(const DesktopSites&) = delete;
    DesktopSites& operator=(const DesktopSites&) = delete;

    // `origin` is scheme://host[:port]; false when it is not one. Adding a page to a failing site
    // makes it serve again.
    bool addPage(const std::string& origin, const std::string& pathPattern, DesktopSitePage page);
    // Every request for the origin fails with the URL error code.
    bool addFailingSite(const std::string& origin, std::int64_t urlErrorCode);
    bool servesOrigin(const Url& url) const;

    // The key of a URL's origin ("https://host" with default ports dropped); none without a host.
    static std::optional<std::string> originOf(const Url& url);

private:
    struct Site {
        std::map<std::string, DesktopSitePage> pages;  // by path pattern
        std::optional<std::int64_t> failure;
    };
    struct Shared {
        mutable std::mutex mutex;
        std::map<std::string, Site> sites;
    };
    class Protocol;

    std::shared_ptr<Shared> shared_;
    UrlProtocolRegistry::Token token_ = 0;
};

} // namespace platform

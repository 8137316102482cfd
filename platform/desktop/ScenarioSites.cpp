/*
 * Turns a scenario's "sites" array into entries of a DesktopSites. parseScenarioSites checks each
 * site's keys and origin, then either registers the whole origin as failing or hands each page to
 * readPage, which fills one DesktopSitePage. failureCode turns a failure name or number into a URL
 * error code. The first malformed entry stops the parse with a text naming its place; everything
 * added before it stays in `into`.
 */
#include "platform/desktop/ScenarioSites.h"

#include "platform/desktop/Scenario.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/network/UrlErrorCode.h"

#include <filesystem>
#include <map>
#include <utility>

namespace platform {

namespace {

using json = nlohmann::json;

// Any integer passes through unchanged; a string must be one of the seven names; a non-integer
// number, an unknown name or any other type gives none, which callers turn into an error.
std::optional<std::int64_t> failureCode(const json& value) {
    static const std::map<std::string, std::int64_t> named{
        {"notConnectedToInternet", UrlErrorCode::notConnectedToInternet},
        {"cannotFindHost", UrlErrorCode::cannotFindHost},
        {"cannotConnectToHost", UrlErrorCode::cannotConnectToHost},
        {"timedOut", UrlErrorCode::timedOut},
        {"secureConnectionFailed", UrlErrorCode::secureConnectionFailed},
        {"networkConnectionLost", UrlErrorCode::networkConnectionLost},
        {"badServerResponse", UrlErrorCode::badServerResponse},
    };
    // A JSON number written with a fraction or exponent, such as 1.0, is not an integer here and
    // falls through to none.
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_string()) {
        auto it = named.find(value.get<std::string>());
        if (it != named.end()) return it->second;
    }
    return std::nullopt;
}

// Fills `page` and returns none, or returns an error text prefixed with `where`. A bare string is
// the page's HTML with the default status.
std::optional<std::string> readPage(const json& value, const std::string& where, const std::string& baseDirectory,
                                    DesktopSitePage& page) {
    if (value.is_string()) {
        page.html = value.get<std::string>();
        return std::nullopt;
    }
    if (!value.is_object()) return where + ": expected page text or an object";
    for (const auto& item : value.items())
        if (item.key() != "html" && item.key() != "file" && item.key() != "status" && item.key() != "failure")
            return where + ": unknown key \"" + item.key() + "\"";
    // Checked first and returned from at once, so "status", "html" or "file" beside a failure are
    // neither checked nor read.
    if (value.contains("failure")) {
        page.failure = failureCode(value["failure"]);
        if (!page.failure) return where + ".failure: expected a URL error name or code";
        return std::nullopt;
    }
    if (value.contains("status")) {
        // Inclusive range: 404 and 599 pass, 99 and 600 are refused.
        if (!value["status"].is_number_integer() || value["status"].get<std::int64_t>() < 100 ||
            value["status"].get<std::int64_t>() > 599)
            return where + ".status: expected an HTTP status code";
        page.statusCode = value["status"].get<std::int64_t>();
    }
    // When both "html" and "file" are given, "html" wins and the file is never opened.
    if (value.contains("html")) {
        if (!value["html"].is_string()) return where + ".html: expected a text";
        page.html = value["html"].get<std::string>();
    } else if (value.contains("file")) {
        if (!value["file"].is_string()) return where + ".file: expected a text";
        std::filesystem::path path = value["file"].get<std::string>();
        // An absolute path is used as written; a relative one such as "frame.html" becomes
        // baseDirectory/frame.html.
        if (path.is_relative()) path = std::filesystem::path(baseDirectory) / path;
        // Held to the scenario's own limits: a regular file (a FIFO would block), bounded in size.
        auto loaded = file::readRegular(path.string(), Scenario::maximumFileBytes);
        if (loaded.outcome != file::RegularFileRead::Outcome::read) {
            // Only the not-regular and too-large outcomes add a reason; any other failure reports
            // just the path.
            const char* why = loaded.outcome == file::RegularFileRead::Outcome::notRegular ? " (not a regular file)"
                              : loaded.outcome == file::RegularFileRead::Outcome::tooLarge ? " (too large)"
                                                                                         : "";
            return where + ".file: cannot read " + path.string() + why;
        }
        page.html = std::move(loaded.contents);
    } else {
        // An object holding only "status" (or nothing) ends here.
        return where + ": missing \"html\", \"file\" or \"failure\"";
    }
    return std::nullopt;
}

} // namespace

// Returns none on success; sites and pages before the first error are already added to `into`.
std::optional<std::string> parseScenarioSites(const json& sites, const std::string& baseDirectory, DesktopSites& into) {
    if (!sites.is_array()) return std::string("sites: expected an array");
    // One text serves both the site-count and page-count limits, e.g. "more than 1000 entries".
    const std::string tooMany = "more than " + std::to_string(Scenario::maximumListEntries) + " entries";
    if (sites.size() > Scenario::maximumListEntries) return "sites: " + tooMany;
    for (std::size_t i = 0; i < sites.size(); ++i) {
        const std::string where = "sites[" + std::to_string(i) + "]";
        const auto& site = sites[i];
        if (!site.is_object()) return where + ": expected an object";
        for (const auto& item : site.items())
            if (item.key() != "origin" && item.key() != "pages" && item.key() != "failure" && item.key() != "comment")
                return where + ": unknown key \"" + item.key() + "\"";
        if (!site.contains("origin") || !site["origin"].is_string()) return where + ": missing \"origin\"";
        const auto origin = site["origin"].get<std::string>();
        auto originUrl = Url::parse(origin);
        // The origin text as written, not a normalized form, is what gets passed on to
        // addFailingSite and addPage.
        if (!originUrl || !DesktopSites::originOf(*originUrl)) return where + ".origin: expected scheme://host[:port]";
        // A site-wide failure skips "pages" entirely, without even checking its shape.
        if (site.contains("failure")) {
            auto code = failureCode(site["failure"]);
            if (!code) return where + ".failure: expected a URL error name or code";
            into.addFailingSite(origin, *code);
            continue;
        }
        if (!site.contains("pages") || !site["pages"].is_object()) return where + ": missing \"pages\" (an object)";
        if (site["pages"].size() > Scenario::maximumListEntries) return where + ".pages: " + tooMany;
        for (const auto& item : site["pages"].items()) {
            const auto pageWhere = where + ".pages[\"" + item.key() + "\"]";
            if (item.key().empty() || item.key()[0] != '/') return pageWhere + ": a path starts with \"/\"";
            DesktopSitePage page;
            // A page's error is returned unchanged; pages of this site added before it stay.
            if (auto error = readPage(item.value(), pageWhere, baseDirectory, page)) return error;
            into.addPage(origin, item.key(), std::move(page));
        }
    }
    return std::nullopt;
}

} // namespace platform

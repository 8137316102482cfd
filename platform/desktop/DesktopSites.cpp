/*
 * Serves the declared sites offline through a URL protocol that shares a mutex-guarded table of
 * origins with the DesktopSites object. The protocol holds only a weak reference to that table.
 * Once the table is gone, it claims no requests and answers any it still gets with
 * cannot-find-host. canLoad checks the table using the origin key from originOf. load finds the
 * site, picks the longest matching path pattern, applies site or page failures and the request's
 * byte budget, then traces the outcome. Construction registers the protocol and destruction
 * unregisters it.
 */
#include "platform/desktop/DesktopSites.h"

#include "platform/desktop/Trace.h"
#include "platform/foundation/AsciiCase.h"
#include "platform/network/ByteBudget.h"
#include "platform/network/UrlErrorCode.h"


namespace platform {

namespace {

bool matches(const std::string& pattern, const std::string& path) {
    if (!pattern.empty() && pattern.back() == '*') return path.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
    return pattern == path;
}

} // namespace

class DesktopSites::Protocol final : public UrlProtocol {
public:
    explicit Protocol(std::weak_ptr<Shared> shared) : shared_(std::move(shared)) {}

    bool canLoad(const UrlRequest& request) const override {
        auto shared = shared_.lock();
        if (!shared || !request.url) return false;
        auto origin = originOf(*request.url);
        if (!origin) return false;
        std::lock_guard lock(shared->mutex);
        return shared->sites.count(*origin) != 0;
    }

    UrlLoadResult load(const UrlRequest& request, const CancelCheck&) override {
        auto answer = answerFor(request);
        const auto url = request.url->absoluteString();
        if (answer.error)
            Trace::shared().emit("site", "failed " + url + " (error " + std::to_string(answer.error->code()) + ")");
        else
            Trace::shared().emit("site", "served " + url + " (" + std::to_string(answer.response->statusCode) + ")");
        return answer;
    }

private:
    UrlLoadResult answerFor(const UrlRequest& request) const {
        auto shared = shared_.lock();
        const auto origin = originOf(*request.url);
        // The table may already be gone, or the URL may have no host; both read as a missing site.
        if (!shared || !origin) return UrlLoadResult::failure(UrlErrorCode::cannotFindHost, request.url, "no such site");
        HttpUrlResponse response;
        response.url = request.url;
        response.mimeType = "text/html";
        response.headers["Content-Type"] = "text/html; charset=utf-8";
        std::lock_guard lock(shared->mutex);
        auto site = shared->sites.find(*origin);
        if (site == shared->sites.end()) return UrlLoadResult::failure(UrlErrorCode::cannotFindHost, request.url, "no such site");
        if (site->second.failure) return UrlLoadResult::failure(*site->second.failure, request.url, "site unavailable");
        auto path = request.url->percentEncodedPath();
        // An empty path is looked up as "/", the same key addPage stores for an empty pattern.
        if (path.empty()) path = "/";
        const DesktopSitePage* page = nullptr;
        std::size_t best = 0;
        for (const auto& [pattern, candidate] : site->second.pages) {
            if (matches(pattern, path) && (!page || pattern.size() > best)) {
                page = &candidate;
                best = pattern.size();
            }
        }
        // A path with no matching page is a normal answer with status 404, not a load failure.
        if (!page) {
            response.statusCode = 404;
            return UrlLoadResult::success(std::move(response), "<title>Not Found</title>");
        }
        if (page->failure) return UrlLoadResult::failure(*page->failure, request.url, "page unavailable");
        // Taken from the request's budget before it is copied: a page over it is never made.
        if (request.byteBudget && !request.byteBudget->take(page->html.size()))
            return UrlLoadResult::failure(UrlErrorCode::resourceUnavailable, request.url, "page too large");
        response.statusCode = page->statusCode;
        return UrlLoadResult::success(std::move(response), page->html);
    }

    std::weak_ptr<Shared> shared_;
};

// shared_ is created before registration because the protocol is handed a weak reference to it.
DesktopSites::DesktopSites() : shared_(std::make_shared<Shared>()) {
    token_ = UrlProtocolRegistry::registerProtocol(std::make_shared<Protocol>(shared_));
}

// A protocol still held elsewhere keeps only its weak reference, so once the table is freed it
// finds no sites.
DesktopSites::~DesktopSites() { UrlProtocolRegistry::unregisterProtocol(token_); }

std::optional<std::string> DesktopSites::originOf(const Url& url) {
    const auto scheme = url.scheme();
    const auto host = url.host();
    if (scheme.empty() || !host || host->empty()) return std::nullopt;
    std::string origin = scheme + "://" + asciiLowercase(*host);
    const auto port = url.port();
    if (port && !((scheme == "https" && *port == 443) || (scheme == "http" && *port == 80))) origin += ":" + std::to_string(*port);
    return origin;
}

bool DesktopSites::addPage(const std::string& origin, const std::string& pathPattern, DesktopSitePage page) {
    auto url = Url::parse(origin);
    auto key = url ? originOf(*url) : std::nullopt;
    if (!key) return false;
    std::lock_guard lock(shared_->mutex);
    // operator[] creates the site on its first page. Clearing the failure is what makes a failing
    // site serve again, and a page with an existing pattern is replaced.
    auto& site = shared_->sites[*key];
    site.failure.reset();
    site.pages[pathPattern.empty() ? "/" : pathPattern] = std::move(page);
    return true;
}

bool DesktopSites::addFailingSite(const std::string& origin, std::int64_t urlErrorCode) {
    auto url = Url::parse(origin);
    auto key = url ? originOf(*url) : std::nullopt;
    if (!key) return false;
    std::lock_guard lock(shared_->mutex);
    // Marks a new or existing site as failing. Its pages are kept and serve again after the next
    // addPage.
    shared_->sites[*key].failure = urlErrorCode;
    return true;
}

bool DesktopSites::servesOrigin(const Url& url) const {
    auto key = originOf(url);
    if (!key) return false;
    std::lock_guard lock(shared_->mutex);
    return shared_->sites.count(*key) != 0;
}

} // namespace platform

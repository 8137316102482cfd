#pragma once
// Pages served from memory, for tests: a URL's absolute text maps to a page text or a failure.
// Unknown URLs fail with cannotFindHost; a page takes its size from the request's byte budget, as
// the URL loading system's pages do. Completions run on a later main-queue turn (so loads
// stay asynchronous under the manual dispatch backend). Main thread only.
#include "platform/webkit/WebPageLoader.h"

#include <map>
#include <string>

namespace platform {

class InMemoryPageLoader : public WebPageLoader {
public:
    void addPage(const std::string& url, std::string html, std::int64_t statusCode = 200);
    void addFailure(const std::string& url, std::int64_t urlErrorCode);
    // Holds back the completions of this URL until release() (to observe provisional state).
    void hold(const std::string& url);
    void release(const std::string& url);

    Cancel start(const UrlRequest& request, Completion completion) override;
    // The absolute texts of the URLs requested, in order.
    const std::vector<std::string>& requested() const { return requested_; }
    // The requests themselves, in the same order.
    const std::vector<UrlRequest>& requests() const { return requests_; }

private:
    struct Entry {
        std::optional<std::string> html;
        std::int64_t statusCode = 200;
        std::int64_t errorCode = 0;
    };
    UrlLoadResult resultFor(const UrlRequest& request) const;

    std::map<std::string, Entry> entries_;
    std::map<std::string, std::vector<std::function<void()>>> held_;
    std::map<std::string, bool> holding_;
    std::vector<std::string> requested_;
    std::vector<UrlRequest> requests_;
};

} // namespace platform

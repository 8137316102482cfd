#pragma once
// Fetches the pages of web views. The default loader goes through the URL loading system
// (UrlLoader: URL protocols such as the desktop's sites, file: URLs, http(s) through libcurl)
// on the loader queues; tests may give a web view an InMemoryPageLoader instead.
// start() may be called on the main thread only; the completion may run on any thread, at most
// once, and not at all after cancel() took effect.
#include "platform/network/UrlLoadResult.h"
#include "platform/network/UrlRequest.h"

#include <functional>
#include <memory>

namespace platform {

class WebPageLoader {
public:
    using Completion = std::function<void(UrlLoadResult result)>;
    using Cancel = std::function<void()>;

    virtual ~WebPageLoader() = default;
    // Starts fetching; the returned function cancels (it may be called after completion).
    virtual Cancel start(const UrlRequest& request, Completion completion) = 0;

    // The process-wide loader web views use unless given another one.
    static std::shared_ptr<WebPageLoader> defaultLoader();
};

} // namespace platform

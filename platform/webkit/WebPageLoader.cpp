#include "platform/webkit/WebPageLoader.h"

#include "platform/network/UrlLoader.h"

#include <atomic>

namespace platform {

namespace {

class UrlLoadingPageLoader final : public WebPageLoader {
public:
    Cancel start(const UrlRequest& request, Completion completion) override {
        // A frame waiting for its name lookup's turn holds no thread; the frame's own time-out
        // cancels it.
        auto cancelled = std::make_shared<std::atomic<bool>>(false);
        auto cancel = UrlLoader::start(request, [cancelled, completion = std::move(completion)](UrlLoadResult result) {
            if (!cancelled->load()) completion(std::move(result));
        });
        return [cancelled, cancel = std::move(cancel)] {
            cancelled->store(true);
            cancel();
        };
    }
};

} // namespace

std::shared_ptr<WebPageLoader> WebPageLoader::defaultLoader() {
    static auto* instance = new std::shared_ptr<WebPageLoader>(std::make_shared<UrlLoadingPageLoader>());
    return *instance;
}

} // namespace platform

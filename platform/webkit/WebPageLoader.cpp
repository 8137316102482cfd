#include "platform/webkit/WebPageLoader.h"

#include "platform/network/LoaderQueues.h"
#include "platform/network/UrlLoader.h"

#include <atomic>

namespace platform {

namespace {

class UrlLoadingPageLoader final : public WebPageLoader {
public:
    Cancel start(const UrlRequest& request, Completion completion) override {
        auto cancelled = std::make_shared<std::atomic<bool>>(false);
        auto freeLoader = LoaderQueues::async([request, cancelled, completion = std::move(completion)] {
            auto result = UrlLoader::load(request, [cancelled] { return cancelled->load(); });
            if (!cancelled->load()) completion(std::move(result));
        });
        return [cancelled, freeLoader = std::move(freeLoader)] {
            cancelled->store(true);
            freeLoader();
        };
    }
};

} // namespace

std::shared_ptr<WebPageLoader> WebPageLoader::defaultLoader() {
    static auto* instance = new std::shared_ptr<WebPageLoader>(std::make_shared<UrlLoadingPageLoader>());
    return *instance;
}

} // namespace platform

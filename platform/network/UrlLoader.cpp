#include "platform/network/UrlLoader.h"

#include "platform/network/UrlErrorCode.h"
#include "platform/network/UrlProtocolRegistry.h"

namespace platform {

UrlLoadResult UrlLoader::load(const UrlRequest& request, const CancelCheck& isCancelled) {
    if (!request.url) return UrlLoadResult::failure(UrlErrorCode::badUrl, std::nullopt, "no URL");
    if (isCancelled && isCancelled()) return UrlLoadResult::failure(UrlErrorCode::cancelled, request.url, "cancelled");
    if (auto protocol = UrlProtocolRegistry::protocolFor(request)) return protocol->load(request, isCancelled);
    return UrlLoadResult::failure(UrlErrorCode::unsupportedUrl, request.url, "unsupported URL");
}

bool UrlLoader::isLoopbackHost(const std::string& host) {
    return host == "localhost" || host == "::1" || host == "[::1]" || host.rfind("127.", 0) == 0;
}

} // namespace platform

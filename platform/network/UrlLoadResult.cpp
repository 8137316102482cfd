/*
 * Builds the two shapes of a load's result: success fills response and body and leaves error
 * empty, and failure leaves both empty and wraps code, failing URL text and description in an
 * NSURLErrorDomain error.
 */
#include "platform/network/UrlLoadResult.h"

namespace platform {

UrlLoadResult UrlLoadResult::success(HttpUrlResponse response, std::string data) {
    UrlLoadResult result;
    result.response = std::move(response);
    result.data = std::move(data);
    return result;
}

UrlLoadResult UrlLoadResult::failure(std::int64_t code, const std::optional<Url>& failingUrl, std::string description) {
    Dictionary userInfo;
    if (failingUrl) userInfo.set(NSErrorFailingURLStringKey, Value(failingUrl->absoluteString()));
    // An empty description adds no key at all.
    if (!description.empty()) userInfo.set(NSLocalizedDescriptionKey, Value(std::move(description)));
    UrlLoadResult result;
    result.error = Error(NSURLErrorDomain, code, std::move(userInfo));
    return result;
}

} // namespace platform

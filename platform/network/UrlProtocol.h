#pragma once
// A loader for some URLs that takes them before the real network does: the headless desktop
// serves the sites a scenario declares through one. Registered in UrlProtocolRegistry.
// canLoad and load are called on loading threads, possibly several at once, so implementations
// must be thread-safe. load may block; it should return soon after `isCancelled` turns true. A
// protocol takes the body it gives from the request's byte budget (UrlRequest::byteBudget) before
// making it, and fails with resourceUnavailable when the budget does not hold it.
#include "platform/network/UrlLoadResult.h"
#include "platform/network/UrlRequest.h"

#include <functional>

namespace platform {

class UrlProtocol {
public:
    using CancelCheck = std::function<bool()>;

    virtual ~UrlProtocol() = default;
    virtual bool canLoad(const UrlRequest& request) const = 0;
    virtual UrlLoadResult load(const UrlRequest& request, const CancelCheck& isCancelled) = 0;
};

} // namespace platform

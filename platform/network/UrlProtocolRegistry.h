#pragma once
// The URL protocols consulted before the built-in loaders, latest registration first. Process
// wide; thread-safe; never calls a protocol under its lock.
#include "platform/network/UrlProtocol.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class UrlProtocolRegistry {
public:
    using Token = std::uint64_t;

    static Token registerProtocol(std::shared_ptr<UrlProtocol> protocol);
    // Unknown or already removed tokens are ignored.
    static void unregisterProtocol(Token token);
    // The protocol that takes the request, latest registration first; null when none does.
    static std::shared_ptr<UrlProtocol> protocolFor(const UrlRequest& request);
};

} // namespace platform

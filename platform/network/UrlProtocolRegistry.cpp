/*
 * Keeps the registered protocols in one process-wide list under a mutex, each with a token from a
 * counter that starts at 1. protocolFor copies the list newest first under the lock, then asks
 * each protocol's canLoad outside it.
 */
#include "platform/network/UrlProtocolRegistry.h"

#include <mutex>
#include <utility>

namespace platform {

namespace {

struct Registry {
    std::mutex mutex;
    // Tokens are never reused. A null protocol still uses up a token but is not stored, so
    // unregistering that token removes nothing.
    UrlProtocolRegistry::Token next = 1;
    std::vector<std::pair<UrlProtocolRegistry::Token, std::shared_ptr<UrlProtocol>>> protocols;
};

Registry& registry() {
    static auto* instance = new Registry;  // never destroyed: loads may run during exit
    return *instance;
}

} // namespace

UrlProtocolRegistry::Token UrlProtocolRegistry::registerProtocol(std::shared_ptr<UrlProtocol> protocol) {
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    const Token token = reg.next++;
    if (protocol) reg.protocols.emplace_back(token, std::move(protocol));
    return token;
}

void UrlProtocolRegistry::unregisterProtocol(Token token) {
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    std::erase_if(reg.protocols, [&](const auto& entry) { return entry.first == token; });
}

std::shared_ptr<UrlProtocol> UrlProtocolRegistry::protocolFor(const UrlRequest& request) {
    std::vector<std::shared_ptr<UrlProtocol>> candidates;
    {
        auto& reg = registry();
        std::lock_guard lock(reg.mutex);
        // The copied shared pointers keep each protocol alive through its canLoad even if it is
        // unregistered meanwhile.
        for (auto it = reg.protocols.rbegin(); it != reg.protocols.rend(); ++it) candidates.push_back(it->second);
    }
    for (auto& protocol : candidates)
        if (protocol->canLoad(request)) return protocol;
    return nullptr;
}

} // namespace platform

#pragma once
// Reachability of the default route, asked afresh on every read. Keeps nothing between reads.
// Any thread.
#include "framework/core/app/ConnectionManagerProtocol.h"

#include "platform/network/NetworkReachability.h"

#include <optional>

namespace velmora {

class ConnectionManager final : public ConnectionManagerProtocol {
public:
    ConnectionManager() = default;

    bool isConnectedToNetwork() const override;

    // Connected: reachable and no connection has to be made first; unreadable flags are not.
    static bool isConnected(std::optional<platform::ReachabilityFlags> flags);
};

} // namespace velmora

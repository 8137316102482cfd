/*
 * Asks the platform about reachability of the all-zero IPv4 address, then judges the returned
 * flags; a query that cannot be created or flags that cannot be read both count as not connected.
 */
#include "framework/core/app/ConnectionManager.h"

#include <netinet/in.h>
#include <sys/socket.h>

namespace velmora {

bool ConnectionManager::isConnectedToNetwork() const {
    // 0.0.0.0 stands for the default route.
    sockaddr_in zeroAddress{};
    zeroAddress.sin_family = AF_INET;
    auto reachability = platform::NetworkReachability::createWithAddress(reinterpret_cast<const sockaddr*>(&zeroAddress));
    if (!reachability) return false;
    return isConnected(reachability->flags());
}

bool ConnectionManager::isConnected(std::optional<platform::ReachabilityFlags> flags) {
    if (!flags) return false;
    // Both bits matter: a route that is reachable but still needs a connection made first counts
    // as offline.
    return (*flags & platform::ReachabilityFlag::reachable) != 0 &&
           (*flags & platform::ReachabilityFlag::connectionRequired) == 0;
}

} // namespace velmora

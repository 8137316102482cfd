#pragma once
// Reachability of the default route, the question "could traffic leave this computer now?".
// On Linux the default route is reachable when the routing table has a usable default route
// (IPv4 or IPv6) on an interface that is up. Each object reads the tables afresh on every flags()
// call and keeps nothing between calls. Any thread; flags() blocks only for the reads.
#include "platform/network/RouteSource.h"

#include <cstdint>
#include <memory>
#include <optional>

struct sockaddr;

namespace platform {

using ReachabilityFlags = std::uint32_t;

// Bit values of ReachabilityFlags.
namespace ReachabilityFlag {
inline constexpr ReachabilityFlags transientConnection = 1u << 0;  // a PPP or VPN link
inline constexpr ReachabilityFlags reachable = 1u << 1;
inline constexpr ReachabilityFlags connectionRequired = 1u << 2;   // the link must connect first
inline constexpr ReachabilityFlags isWWAN = 1u << 18;              // through a cellular modem
} // namespace ReachabilityFlag

class NetworkReachability {
public:
    // A reachability object for an address. Only the IPv4 wildcard address 0.0.0.0 (which stands
    // for the default route) is modelled; any other address, or none, yields none. A null source
    // means the system's tables.
    static std::unique_ptr<NetworkReachability> createWithAddress(const sockaddr* address,
                                                                  std::shared_ptr<const RouteSource> source = nullptr);

    // The current flags; none when the routing tables cannot be read.
    std::optional<ReachabilityFlags> flags() const;

    // The flags of the default route as the given tables describe it.
    //  - reachable: a default route that is up, not a reject route, on a non-loopback interface
    //    that is up and running;
    //  - reachable | connectionRequired: the best such route's interface is up but dormant (a
    //    dial-up or on-demand link waiting to connect);
    //  - plus transientConnection for a point-to-point interface and isWWAN for a cellular one;
    //  - 0 without any of these.
    // Routes are tried in table order, IPv4 first; the first running one wins over dormant ones.
    static std::optional<ReachabilityFlags> defaultRouteFlags(const RouteSource& source);

    NetworkReachability(const NetworkReachability&) = delete;
    NetworkReachability& operator=(const NetworkReachability&) = delete;

private:
    explicit NetworkReachability(std::shared_ptr<const RouteSource> source) : source_(std::move(source)) {}
    std::shared_ptr<const RouteSource> source_;
};

} // namespace platform

#pragma once
// Where reachability reads the routing table and the state of network interfaces. The system
// source reads the kernel's tables (/proc/net/route, /proc/net/ipv6_route) and asks each
// interface for its flags; tests hand in tables of their own. Any thread (implementations keep
// no mutable state).
#include <memory>
#include <optional>
#include <string>

namespace platform {

// What reachability needs to know about one interface.
struct InterfaceLink {
    bool up = false;            // administratively up (IFF_UP)
    bool running = false;       // carrier present, operationally up (IFF_RUNNING)
    bool loopback = false;      // IFF_LOOPBACK
    bool pointToPoint = false;  // IFF_POINTOPOINT: PPP, VPN tunnels
    bool wwan = false;          // a cellular modem (the kernel tags it DEVTYPE=wwan)
    std::string operState;      // RFC 2863 state as the kernel names it: "up", "dormant", "down", ...
};

class RouteSource {
public:
    virtual ~RouteSource() = default;
    RouteSource(const RouteSource&) = delete;
    RouteSource& operator=(const RouteSource&) = delete;

    // The text of the IPv4 routing table in the layout of /proc/net/route; none when unreadable.
    virtual std::optional<std::string> ipv4Routes() const = 0;
    // The text of the IPv6 routing table in the layout of /proc/net/ipv6_route; none when
    // unreadable (also when the kernel has no IPv6).
    virtual std::optional<std::string> ipv6Routes() const = 0;
    // The interface's state; none when there is no such interface.
    virtual std::optional<InterfaceLink> link(const std::string& interfaceName) const = 0;

    // The kernel's tables. Process-wide, never destroyed.
    static std::shared_ptr<const RouteSource> system();

protected:
    RouteSource() = default;
};

} // namespace platform

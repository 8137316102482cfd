#pragma once
// This computer by its addresses: loopback and "this host" however they are written (127.0.0.0/8,
// 0.0.0.0/8, ::1, :: and IPv4 loopback written as IPv6) and every address of its own network
// interfaces. Interface addresses are read each time they are asked for: they change as networks
// come and go, and an address a listener binds to all interfaces answers on is this computer
// whichever network gave it. Any thread.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct sockaddr;

namespace platform {

class ThisComputer {
public:
    // An IP address as IPv6 bytes; IPv4 addresses mapped (::ffff:a.b.c.d).
    using Address = std::array<std::uint8_t, 16>;

    // The addresses of this computer's interfaces now (none when they cannot be read).
    static std::vector<Address> interfaceAddresses();
    // The same, none when they cannot be read (no descriptor left, say).
    static std::optional<std::vector<Address>> readInterfaceAddresses();

    // The address a URL host spells, read as the resolver reads a numeric host: IPv4 in every form
    // inet_aton takes (dotted, short, decimal, octal, hex), IPv6 in brackets or not, any letter
    // case, percent-encoded or with a trailing dot; a zone is dropped. None for names.
    static std::optional<Address> addressOf(const std::string& host);

    // Loopback, 0.0.0.0/8, ::1, :: and IPv4 loopback in IPv6 (mapped or compatible).
    static bool isLoopback(const Address& address);
    // Loopback, or one of `interfaces`.
    static bool isOwn(const Address& address, const std::vector<Address>& interfaces);
    // A socket address of this computer, its interfaces read now (any address that is not loopback
    // counts as this computer's when they cannot be read).
    static bool isOwn(const sockaddr* address);

    // Whether a URL host names this computer on its spelling alone: localhost and names under
    // .localhost, and loopback addresses however written.
    static bool isLoopbackHost(const std::string& host);
    // The same, or an address among `interfaces`.
    static bool isOwnHost(const std::string& host, const std::vector<Address>& interfaces);
    // The same with this computer's interfaces read now, and only for a host that is an address
    // (any address counts as this computer's when they cannot be read): what a page may not reach.
    static bool isOwnHost(const std::string& host);
    // The same, except that an address counts as another computer's when the interfaces cannot be
    // read: what a page may count itself as, to reach this computer.
    static bool isServedByThisComputer(const std::string& host);
};

} // namespace platform

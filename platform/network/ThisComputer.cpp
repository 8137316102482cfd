#include "platform/network/ThisComputer.h"

#include "platform/foundation/AsciiCase.h"
#include "platform/foundation/PercentEncoding.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>

namespace platform {

namespace {

// An IPv4 address the way the resolver reads a numeric host (inet_aton): one to four parts, each
// decimal, octal (leading 0) or hex (0x); the last part fills the bytes the others leave. None
// for anything else, names included. Host byte order.
std::optional<std::uint32_t> ipv4Number(const std::string& text) {
    std::vector<std::uint64_t> parts;
    std::size_t at = 0;
    while (true) {
        const auto end = std::min(text.find('.', at), text.size());
        std::string part = text.substr(at, end - at);
        // An empty part, as in "1..2", or a fifth part rejects the whole text.
        if (part.empty() || parts.size() == 4) return std::nullopt;
        int base = 10;
        // Only a lowercase 0x and lowercase hex digits are accepted, matching the lowercased text
        // callers pass; "0x" alone leaves an empty part that reads as 0.
        if (part.size() > 1 && part[0] == '0' && (part[1] == 'x')) {
            base = 16;
            part = part.substr(2);
        } else if (part.size() > 1 && part[0] == '0') {
            base = 8;
            part = part.substr(1);
        }
        std::uint64_t value = 0;
        for (const char c : part) {
            int digit;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            else return std::nullopt;
            if (digit >= base) return std::nullopt;
            value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
            // Stopping once a part passes 32 bits keeps the 64-bit value from overflowing on long
            // digit strings.
            if (value > 0xffffffffull) return std::nullopt;
        }
        parts.push_back(value);
        if (end == text.size()) break;
        at = end + 1;
    }
    std::uint32_t address = 0;
    // Each part but the last is one byte, placed from the top: in 10.1.2, 10 takes bits 24-31 and
    // 1 takes bits 16-23.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        if (parts[i] > 255) return std::nullopt;
        address |= static_cast<std::uint32_t>(parts[i]) << (24 - 8 * i);
    }
    const auto lastBits = 8 * (5 - parts.size());  // 32, 24, 16 or 8
    if (lastBits < 32 && parts.back() >= (std::uint64_t{1} << lastBits)) return std::nullopt;
    return address | static_cast<std::uint32_t>(parts.back());
}

ThisComputer::Address mapped(std::uint32_t v4) {
    ThisComputer::Address address{};
    // Ten zero bytes, then 0xff 0xff, then the IPv4 address in network order in bytes 12-15.
    address[10] = address[11] = 0xff;
    for (int i = 0; i < 4; ++i) address[12 + i] = static_cast<std::uint8_t>(v4 >> (24 - 8 * i));
    return address;
}

ThisComputer::Address fromIn6(const in6_addr& in6) {
    ThisComputer::Address address{};
    std::copy(in6.s6_addr, in6.s6_addr + 16, address.begin());
    return address;
}

std::optional<ThisComputer::Address> fromSocketAddress(const sockaddr* address) {
    if (!address) return std::nullopt;
    // sin_addr is in network order; ntohl gives the host order mapped() expects.
    if (address->sa_family == AF_INET) return mapped(ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr));
    if (address->sa_family == AF_INET6) return fromIn6(reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
    return std::nullopt;
}

bool isLoopbackV4(std::uint32_t v4) {
    const auto first = v4 >> 24;
    return first == 127 || first == 0;  // loopback, and "this host" which a connection reaches as loopback
}

std::uint32_t lastFour(const ThisComputer::Address& address) {
    return (std::uint32_t{address[12]} << 24) | (std::uint32_t{address[13]} << 16) | (std::uint32_t{address[14]} << 8) |
           address[15];
}

bool startsWithTenZeros(const ThisComputer::Address& address) {
    return std::all_of(address.begin(), address.begin() + 10, [](std::uint8_t b) { return b == 0; });
}

bool isMapped(const ThisComputer::Address& address) {
    return startsWithTenZeros(address) && address[10] == 0xff && address[11] == 0xff;
}

// The host as the resolver sees it: decoded, without brackets, zone or the trailing dot of a
// fully qualified name.
std::string canonicalHost(const std::string& host) {
    // Percent-decoding happens only without a colon, so an IPv6 zone such as %25eth0 is left for
    // addressOf to cut off at '%'.
    std::string name = asciiLowercase(host);
    if (name.find('%') != std::string::npos && name.find(':') == std::string::npos)
        name = asciiLowercase(percent::decode(name));
    // Brackets go only around something, so "[]" stays as it is.
    if (name.size() > 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    // One trailing dot is dropped; a lone "." is kept.
    if (name.size() > 1 && name.back() == '.') name.pop_back();
    return name;
}

// None when they cannot be read (no descriptor left, say).
std::optional<std::vector<ThisComputer::Address>> readInterfaces() {
    ifaddrs* list = nullptr;
    // A failing getifaddrs gives none rather than an empty list, so each caller chooses how to
    // treat not knowing.
    if (::getifaddrs(&list) != 0) return std::nullopt;
    std::vector<ThisComputer::Address> addresses;
    for (auto* entry = list; entry; entry = entry->ifa_next)
        if (auto address = fromSocketAddress(entry->ifa_addr)) addresses.push_back(*address);
    ::freeifaddrs(list);
    return addresses;
}

} // namespace

std::vector<ThisComputer::Address> ThisComputer::interfaceAddresses() {
    // Here an unreadable list becomes empty, so callers see no interface addresses rather than an
    // error.
    return readInterfaces().value_or(std::vector<Address>{});
}

std::optional<std::vector<ThisComputer::Address>> ThisComputer::readInterfaceAddresses() { return readInterfaces(); }

std::optional<ThisComputer::Address> ThisComputer::addressOf(const std::string& host) {
    auto name = canonicalHost(host);
    if (name.find(':') != std::string::npos) {
        name = name.substr(0, name.find('%'));  // a zone names an interface, not another host
        in6_addr address{};
        // Only standard IPv6 text parses; colon text that fails is no address at all and never
        // reaches the IPv4 parser.
        if (::inet_pton(AF_INET6, name.c_str(), &address) != 1) return std::nullopt;
        return fromIn6(address);
    }
    const auto v4 = ipv4Number(name);
    if (!v4) return std::nullopt;
    return mapped(*v4);
}

bool ThisComputer::isLoopback(const Address& address) {
    // An address whose first ten bytes are not all zero is neither mapped nor IPv4-compatible, so
    // it is not loopback.
    if (!startsWithTenZeros(address)) return false;
    if (isMapped(address)) return isLoopbackV4(lastFour(address));
    if (address[10] != 0 || address[11] != 0) return false;
    const auto v4 = lastFour(address);
    return v4 <= 1 || (v4 >> 24) == 127;  // ::, ::1, ::127.x.x.x
}

bool ThisComputer::isOwn(const Address& address, const std::vector<Address>& interfaces) {
    // Loopback is checked first, so a loopback address matches even when interfaces is empty.
    return isLoopback(address) || std::find(interfaces.begin(), interfaces.end(), address) != interfaces.end();
}

bool ThisComputer::isOwn(const sockaddr* address) {
    const auto read = fromSocketAddress(address);
    if (!read) return false;
    if (isLoopback(*read)) return true;
    // Interfaces that cannot be read cannot clear the address: it may be one of them.
    const auto interfaces = readInterfaces();
    return !interfaces || isOwn(*read, *interfaces);
}

bool ThisComputer::isLoopbackHost(const std::string& host) {
    const auto name = canonicalHost(host);
    // The length test keeps ".localhost" itself, with nothing before the dot, from matching.
    if (name == "localhost" || (name.size() > 10 && name.ends_with(".localhost"))) return true;
    // The raw host is passed because addressOf canonicalises it again itself.
    const auto address = addressOf(host);
    return address && isLoopback(*address);
}

bool ThisComputer::isOwnHost(const std::string& host, const std::vector<Address>& interfaces) {
    if (isLoopbackHost(host)) return true;
    const auto address = addressOf(host);
    return address && isOwn(*address, interfaces);
}

bool ThisComputer::isOwnHost(const std::string& host) {
    if (isLoopbackHost(host)) return true;
    // Names are left to the connection's check; only an address is looked up among the interfaces.
    const auto address = addressOf(host);
    if (!address) return false;
    const auto interfaces = readInterfaces();
    return !interfaces || isOwn(*address, *interfaces);
}

bool ThisComputer::isServedByThisComputer(const std::string& host) {
    if (isLoopbackHost(host)) return true;
    const auto address = addressOf(host);
    // Unlike the one-argument isOwnHost, an unreadable interface list counts as empty here, so
    // then only loopback hosts are served.
    return address && isOwn(*address, interfaceAddresses());
}

} // namespace platform

/*
 * Turns the routing tables a RouteSource hands over into reachability flags for the default route.
 * Two parsers collect, in table order, the interface of every default route whose flags say it is
 * up and not a reject route, IPv4 before IPv6. defaultRouteFlags then asks the source about each
 * interface's link and takes the first running one, or else the first dormant one. A
 * NetworkReachability object holds only its source and repeats this reading on each flags() call.
 */
#include "platform/network/NetworkReachability.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <sstream>
#include <string>
#include <vector>

namespace platform {
namespace {

// Route flags as the kernel writes them in both tables.
constexpr unsigned long routeUp = 0x0001;      // RTF_UP
constexpr unsigned long routeReject = 0x0200;  // RTF_REJECT: "unreachable" placeholders

// True only for a non-empty run of '0' characters, the way the tables write a zero destination,
// mask or prefix; an empty field is not taken for zero.
bool allZeroHex(const std::string& text) {
    return !text.empty() && text.find_first_not_of('0') == std::string::npos;
}

// Reads the whole field as hexadecimal; any other character, an empty field or a value too large
// for unsigned long gives none, so a damaged line is never taken for a route.
std::optional<unsigned long> hexNumber(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return std::nullopt;
    try {
        return std::stoul(text, nullptr, 16);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A field that cannot be read counts as unusable; for example flags 0001 pass, while 0201 carries
// the reject bit and fails.
bool usableRouteFlags(const std::string& text) {
    auto flags = hexNumber(text);
    return flags && (*flags & routeUp) && !(*flags & routeReject);
}

// /proc/net/route: a header line, then "Iface Destination Gateway Flags RefCnt Use Metric Mask
// MTU Window IRTT" per route; a default route has destination and mask 0.
void appendIPv4DefaultRoutes(const std::string& table, std::vector<std::string>& interfaces) {
    std::istringstream lines(table);
    std::string line;
    // The first line is the column header and is skipped before the loop.
    std::getline(lines, line);  // header
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string iface, destination, gateway, flags, refCount, use, metric, mask;
        // Only the first eight columns are needed; a line with fewer fields is skipped rather than
        // failing the whole table.
        if (!(fields >> iface >> destination >> gateway >> flags >> refCount >> use >> metric >> mask)) continue;
        // Gateway and metric play no part, so an interface with two default routes is listed
        // twice.
        if (allZeroHex(destination) && allZeroHex(mask) && usableRouteFlags(flags)) interfaces.push_back(iface);
    }
}

// /proc/net/ipv6_route, no header: "destination prefix-length source prefix-length next-hop
// metric refcount use flags iface"; a default route is ::/0.
void appendIPv6DefaultRoutes(const std::string& table, std::vector<std::string>& interfaces) {
    std::istringstream lines(table);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string destination, prefix, source, sourcePrefix, nextHop, metric, refCount, use, flags, iface;
        if (!(fields >> destination >> prefix >> source >> sourcePrefix >> nextHop >> metric >> refCount >> use >>
              flags >> iface))
            continue;
        // The destination must be exactly 32 zero hex digits and the prefix length zero, so only
        // ::/0 counts; the source prefix and next hop are ignored.
        if (destination.size() == 32 && allZeroHex(destination) && allZeroHex(prefix) && usableRouteFlags(flags))
            interfaces.push_back(iface);
    }
}

} // namespace

std::unique_ptr<NetworkReachability> NetworkReachability::createWithAddress(const sockaddr* address,
                                                                            std::shared_ptr<const RouteSource> source) {
    if (!address || address->sa_family != AF_INET) return nullptr;
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(address);
    // s_addr is in network byte order, hence the comparison with htonl(INADDR_ANY).
    if (ipv4->sin_addr.s_addr != htonl(INADDR_ANY)) return nullptr;
    // A null source falls back to the process-wide system source, which is never destroyed, so
    // every object holds a live source.
    if (!source) source = RouteSource::system();
    return std::unique_ptr<NetworkReachability>(new NetworkReachability(std::move(source)));
}

std::optional<ReachabilityFlags> NetworkReachability::flags() const {
    return defaultRouteFlags(*source_);
}

std::optional<ReachabilityFlags> NetworkReachability::defaultRouteFlags(const RouteSource& source) {
    auto ipv4 = source.ipv4Routes();
    auto ipv6 = source.ipv6Routes();
    // Only when both tables fail is the answer none; one readable table is enough, and finding
    // nothing in it gives 0.
    if (!ipv4 && !ipv6) return std::nullopt;

    std::vector<std::string> interfaces;
    if (ipv4) appendIPv4DefaultRoutes(*ipv4, interfaces);
    if (ipv6) appendIPv6DefaultRoutes(*ipv6, interfaces);

    // The first dormant interface is remembered but the loop goes on, since a later running one
    // wins; its extra bits stay those of that first dormant interface.
    std::optional<ReachabilityFlags> dormant;
    for (const auto& name : interfaces) {
        auto link = source.link(name);
        // An interface that cannot be read, is down or is loopback is passed over rather than
        // ending the search.
        if (!link || !link->up || link->loopback) continue;
        ReachabilityFlags extra = 0;
        if (link->pointToPoint) extra |= ReachabilityFlag::transientConnection;
        if (link->wwan) extra |= ReachabilityFlag::isWWAN;
        if (link->running) return ReachabilityFlag::reachable | extra;
        if (link->operState == "dormant" && !dormant)
            dormant = ReachabilityFlag::reachable | ReachabilityFlag::connectionRequired | extra;
    }
    // Example: wlan0 up but dormant, then ppp0 up, running and point-to-point, gives reachable |
    // transientConnection; with only wlan0, reachable | connectionRequired.
    return dormant.value_or(0);
}

} // namespace platform

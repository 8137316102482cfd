/*
 * Checks how NetworkReachability turns route tables and interface links into reachability flags. A
 * fake RouteSource hands back route-table text and link states by interface name. A table of cases
 * feeds defaultRouteFlags through it. Other tests check three more things: what callers conclude
 * from the flags, that createWithAddress accepts only the IPv4 wildcard and reads the source
 * afresh on each flags() call, and that the system source reads the machine's real tables and
 * links.
 */
#include "platform/network/NetworkReachability.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <map>

namespace platform {
namespace {

// Column header of an IPv4 route table; every case's IPv4 text starts with it, so the rows after
// it are read as routes.
const char* const ipv4Header =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

// A default route: destination and mask are all zero. The flags default to the up and gateway
// bits; cases pass "0002" (not up) or "0203" (a reject route) to test that such routes are
// skipped.
std::string ipv4Default(const std::string& iface, const std::string& flags = "0003") {
    return iface + "\t00000000\t010200C0\t" + flags + "\t0\t0\t0\t00000000\t0\t0\t0\n";
}
// A subnet route with a nonzero destination and mask; on its own it is no default route, so
// NoDefaultRoute expects no flags.
std::string ipv4Subnet(const std::string& iface) {
    return iface + "\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
}
// An IPv6 default route: all-zero destination with prefix length zero, flags in the ninth field,
// interface name last.
std::string ipv6Default(const std::string& iface, const std::string& flags = "00000003") {
    return "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
           "fd000000000000000000000000000001 00000400 00000002 00000000 " + flags + " " + iface + "\n";
}
// The kernel's "no route" placeholder on lo when IPv6 has no default route.
const std::string ipv6LoopbackReject =
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
    "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n";

// Returns exactly what the test stores: an unset table stands for one that could not be read, and
// a name missing from links stands for an interface that is gone.
class FakeRouteSource final : public RouteSource {
public:
    std::optional<std::string> ipv4;
    std::optional<std::string> ipv6;
    std::map<std::string, InterfaceLink> links;

    std::optional<std::string> ipv4Routes() const override { return ipv4; }
    std::optional<std::string> ipv6Routes() const override { return ipv6; }
    std::optional<InterfaceLink> link(const std::string& name) const override {
        auto found = links.find(name);
        if (found == links.end()) return std::nullopt;
        return found->second;
    }
};

// Each helper is one link state the cases use; the booleans follow InterfaceLink's field order and
// the string is the state word.
InterfaceLink upLink() { return {true, true, false, false, false, "up"}; }
InterfaceLink downLink() { return {true, false, false, false, false, "down"}; }
InterfaceLink dormantLink() { return {true, false, false, false, false, "dormant"}; }
InterfaceLink adminDownLink() { return {false, false, false, false, false, "down"}; }
InterfaceLink pppLink() { return {true, true, false, true, false, "unknown"}; }
InterfaceLink wwanLink() { return {true, true, false, false, true, "up"}; }
InterfaceLink loopbackLink() { return {true, true, true, false, false, "unknown"}; }

// One row of the table; an unset expected value means no answer at all, which differs from zero
// flags.
struct Case {
    const char* name;
    std::optional<std::string> ipv4;
    std::optional<std::string> ipv6;
    std::map<std::string, InterfaceLink> links;
    std::optional<ReachabilityFlags> expected;
};

// Lets gtest print a failing case by its name rather than as raw bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

using namespace ReachabilityFlag;

class DefaultRouteFlags : public testing::TestWithParam<Case> {};

// The fake is rebuilt from the row on each run, so no case sees another's tables.
TEST_P(DefaultRouteFlags, MapsRoutesAndInterfacesToFlags) {
    const Case& c = GetParam();
    FakeRouteSource source;
    source.ipv4 = c.ipv4;
    source.ipv6 = c.ipv6;
    source.links = c.links;
    EXPECT_EQ(NetworkReachability::defaultRouteFlags(source), c.expected);
}

// Shorthand that keeps the table rows short.
const std::string h = ipv4Header;

// Each test is named after its row. Example: in DownRouteSkippedForLaterOne, eth0's default route
// is skipped because its link is down, and ppp0's gives reachable plus transientConnection.
// EmptyTables gives 0, but NoTablesReadable gives no value, because neither table could be read.
INSTANTIATE_TEST_SUITE_P(
    Table, DefaultRouteFlags,
    testing::Values(
        Case{"EthernetUp", h + ipv4Default("eth0") + ipv4Subnet("eth0"), "", {{"eth0", upLink()}}, reachable},
        Case{"NoDefaultRoute", h + ipv4Subnet("eth0"), ipv6LoopbackReject, {{"eth0", upLink()}, {"lo", loopbackLink()}},
             0},
        Case{"EmptyTables", h, "", {}, 0},
        Case{"CarrierLost", h + ipv4Default("eth0"), "", {{"eth0", downLink()}}, 0},
        Case{"AdministrativelyDown", h + ipv4Default("eth0"), "", {{"eth0", adminDownLink()}}, 0},
        Case{"InterfaceGone", h + ipv4Default("eth0"), "", {}, 0},
        Case{"RouteNotUp", h + ipv4Default("eth0", "0002"), "", {{"eth0", upLink()}}, 0},
        Case{"RejectRoute", h + ipv4Default("eth0", "0203"), "", {{"eth0", upLink()}}, 0},
        Case{"DormantLinkNeedsConnection", h + ipv4Default("wlan0"), "", {{"wlan0", dormantLink()}},
             reachable | connectionRequired},
        Case{"RunningRouteBeatsDormantOne", h + ipv4Default("wlan0") + ipv4Default("eth0"), "",
             {{"wlan0", dormantLink()}, {"eth0", upLink()}}, reachable},
        Case{"PointToPointIsTransient", h + ipv4Default("ppp0"), "", {{"ppp0", pppLink()}},
             reachable | transientConnection},
        Case{"CellularModem", h + ipv4Default("wwan0"), "", {{"wwan0", wwanLink()}}, reachable | isWWAN},
        Case{"DownRouteSkippedForLaterOne", h + ipv4Default("eth0") + ipv4Default("ppp0"), "",
             {{"eth0", downLink()}, {"ppp0", pppLink()}}, reachable | transientConnection},
        Case{"LoopbackDefaultIgnored", h + ipv4Default("lo"), "", {{"lo", loopbackLink()}}, 0},
        Case{"IPv6OnlyNetwork", h, ipv6Default("eth0") + ipv6LoopbackReject, {{"eth0", upLink()}, {"lo", loopbackLink()}},
             reachable},
        Case{"IPv6RejectPlaceholderOnly", h, ipv6LoopbackReject, {{"lo", loopbackLink()}}, 0},
        Case{"IPv6TableMissing", h + ipv4Default("eth0"), std::nullopt, {{"eth0", upLink()}}, reachable},
        Case{"IPv4TableMissing", std::nullopt, ipv6Default("eth0"), {{"eth0", upLink()}}, reachable},
        Case{"GarbledLinesSkipped", h + "eth0 zz\n\n" + ipv4Default("eth0", "xyz") + "garbage\n", "garbage\n",
             {{"eth0", upLink()}}, 0},
        Case{"NoTablesReadable", std::nullopt, std::nullopt, {{"eth0", upLink()}}, std::nullopt}),
    [](const testing::TestParamInfo<Case>& tested) { return std::string(tested.param.name); });

// What a caller asking "am I online?" concludes from the flags.
bool connected(std::optional<ReachabilityFlags> flags) {
    // Online only when a value exists, reachable is set and connectionRequired is clear: a dormant
    // wlan0 gives reachable|connectionRequired, so it counts as offline.
    return flags && (*flags & reachable) && !(*flags & connectionRequired);
}

TEST(NetworkReachability, FlagsGiveTheConnectedAnswerCallersExpect) {
    FakeRouteSource dormant;
    dormant.ipv4 = h + ipv4Default("wlan0");
    dormant.links = {{"wlan0", dormantLink()}};
    EXPECT_FALSE(connected(NetworkReachability::defaultRouteFlags(dormant)));

    FakeRouteSource cellular;
    cellular.ipv4 = h + ipv4Default("wwan0");
    cellular.links = {{"wwan0", wwanLink()}};
    EXPECT_TRUE(connected(NetworkReachability::defaultRouteFlags(cellular)));
}

TEST(NetworkReachability, ModelsOnlyTheIPv4WildcardAddress) {
    auto source = std::make_shared<FakeRouteSource>();
    source->ipv4 = h + ipv4Default("eth0");
    source->links = {{"eth0", upLink()}};

    sockaddr_in any{};
    any.sin_family = AF_INET;
    // The source is shared, so a later change to its links shows up in this object's flags.
    auto reachability = NetworkReachability::createWithAddress(reinterpret_cast<const sockaddr*>(&any), source);
    ASSERT_NE(reachability, nullptr);
    EXPECT_EQ(reachability->flags(), reachable);

    // Each read looks at the tables afresh.
    source->links["eth0"] = downLink();
    // The same object now reports 0 because eth0's link went down; the earlier answer was not
    // kept.
    EXPECT_EQ(reachability->flags(), ReachabilityFlags{0});

    sockaddr_in host{};
    host.sin_family = AF_INET;
    ASSERT_EQ(inet_pton(AF_INET, "192.0.2.1", &host.sin_addr), 1);
    // A specific IPv4 host is refused with nullptr, as are the IPv6 wildcard and a null address
    // below.
    EXPECT_EQ(NetworkReachability::createWithAddress(reinterpret_cast<const sockaddr*>(&host), source), nullptr);

    sockaddr_in6 any6{};
    any6.sin6_family = AF_INET6;
    EXPECT_EQ(NetworkReachability::createWithAddress(reinterpret_cast<const sockaddr*>(&any6), source), nullptr);
    EXPECT_EQ(NetworkReachability::createWithAddress(nullptr, source), nullptr);
}

TEST(NetworkReachability, ReadsTheSystemTables) {
    sockaddr_in any{};
    any.sin_family = AF_INET;
    // No source is passed here, so the flags come from the machine's own tables.
    auto reachability = NetworkReachability::createWithAddress(reinterpret_cast<const sockaddr*>(&any));
    ASSERT_NE(reachability, nullptr);
    // The answer depends on the machine; /proc/net/route exists on every Linux system.
    EXPECT_TRUE(reachability->flags().has_value());
}

TEST(RouteSource, SystemSourceReportsTheLoopbackInterface) {
    // The system source must find lo and mark it as loopback and up.
    auto link = RouteSource::system()->link("lo");
    ASSERT_TRUE(link.has_value());
    EXPECT_TRUE(link->loopback);
    EXPECT_TRUE(link->up);
    EXPECT_FALSE(RouteSource::system()->link("no-such-if0").has_value());
    // A name with path parts must not resolve to lo's entry.
    EXPECT_FALSE(RouteSource::system()->link("../lo").has_value());
}

} // namespace
} // namespace platform

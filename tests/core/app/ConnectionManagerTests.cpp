/*
 * Checks ConnectionManager::isConnected over sets of reachability flags. From the cases, the
 * result is true only when reachable is set and connectionRequired is not; transient and WWAN bits
 * leave it unchanged, and unreadable flags (none) count as disconnected.
 */
#include "framework/core/app/ConnectionManager.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

namespace flag = platform::ReachabilityFlag;

struct FlagsCase {
    const char* name;
    std::optional<platform::ReachabilityFlags> flags;
    bool connected;
};

void PrintTo(const FlagsCase& c, std::ostream* os) { *os << c.name; }

class ConnectionFlags : public ::testing::TestWithParam<FlagsCase> {};

TEST_P(ConnectionFlags, ReachableWithoutAConnectionToMake) {
    // The static check is given the optional flags directly, with no network access.
    EXPECT_EQ(ConnectionManager::isConnected(GetParam().flags), GetParam().connected);
}

// Example: reachable plus connectionRequired gives false, reachable plus isWWAN gives true.
INSTANTIATE_TEST_SUITE_P(
    Reachability, ConnectionFlags,
    ::testing::Values(FlagsCase{"unreadable", std::nullopt, false}, FlagsCase{"noFlags", 0u, false},
                      FlagsCase{"reachable", flag::reachable, true},
                      FlagsCase{"connectionRequired", flag::reachable | flag::connectionRequired, false},
                      FlagsCase{"transient", flag::reachable | flag::transientConnection, true},
                      FlagsCase{"wwan", flag::reachable | flag::isWWAN, true},
                      FlagsCase{"requiredOnly", flag::connectionRequired, false},
                      FlagsCase{"otherBitsOnly", flag::transientConnection | flag::isWWAN, false}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

} // namespace
} // namespace velmora

// How a starting instance counts the others from their registry entries: the count its role is
// decided on, which instance is a lone observer, that a main instance counts with its observer
// before that observer has joined, that an instance without a role yet still counts, and that an
// observer is named by its identifier and start time.
#include "platform/appkit/LaunchCensus.h"

#include <gtest/gtest.h>

namespace platform::testing {
namespace {

using Instance = LaunchCensus::Instance;
using Counted = LaunchCensus::Counted;
constexpr auto mainRole = InstanceRole::main;
constexpr auto observerRole = InstanceRole::observer;
constexpr auto quitting = InstanceRole::quitting;
constexpr auto undecided = InstanceRole::undecided;
constexpr pid_t self = 50;
constexpr std::uint64_t selfStart = 5000;

struct CensusCase {
    std::string name;
    std::vector<Instance> instances;
    pid_t launcher;
    std::vector<Counted> others;
    pid_t loneObserver;
};

class LaunchCensusTable : public ::testing::TestWithParam<CensusCase> {};

TEST_P(LaunchCensusTable, CountsTheRolesTakenBefore) {
    const auto& c = GetParam();
    const auto census = LaunchCensus::count(c.instances, self, c.launcher, selfStart);
    EXPECT_EQ(census.others, c.others);
    EXPECT_EQ(census.loneObserver, c.loneObserver);
}

INSTANTIATE_TEST_SUITE_P(
    Census, LaunchCensusTable,
    ::testing::Values(
        CensusCase{"Alone", {{self, undecided, {}}}, 0, {}, 0},
        // Launched at the same moment as a main instance that has not launched its observer yet.
        CensusCase{"MainWhoseObserverIsBeingLaunched", {{10, mainRole, 0}, {self, undecided, {}}}, 0,
                   {{10, mainRole}, {0, observerRole}}, 0},
        // This process is that observer.
        CensusCase{"ObserverOfTheMainThatLaunchedIt", {{10, mainRole, 0}, {self, undecided, {}}}, 10, {{10, mainRole}}, 0},
        CensusCase{"ObserverNamedByItsMain", {{10, mainRole, self}, {self, undecided, {}}}, 10, {{10, mainRole}}, 0},
        CensusCase{"MainAndItsObserver", {{10, mainRole, 11}, {11, observerRole, {}}}, 0, {{10, mainRole}, {11, observerRole}}, 0},
        CensusCase{"MainWithItsObserverNotYetDecided", {{10, mainRole, 11}, {11, undecided, {}}}, 0,
                   {{10, mainRole}, {11, observerRole}}, 0},
        // Its observer was killed: the main instance keeps its place for one.
        CensusCase{"MainWhoseObserverEnded", {{10, mainRole, 11}}, 0, {{10, mainRole}, {0, observerRole}}, 0},
        CensusCase{"MainWithoutObserver", {{10, mainRole, {}}}, 0, {{10, mainRole}}, 0},
        // The observer's relaunch, or a launch by hand next to an observer whose main instance died.
        CensusCase{"LoneObserver", {{11, observerRole, {}}, {self, undecided, {}}}, 11, {{11, observerRole}}, 11},
        CensusCase{"LoneObserverNextToAMain", {{10, mainRole, {}}, {12, observerRole, {}}}, 0, {{10, mainRole}, {12, observerRole}}, 12},
        CensusCase{"QuittingDoesNotCount", {{10, quitting, {}}, {12, quitting, {}}}, 0, {}, 0},
        // Stopped between its count and its record, say: it may still decide as a main instance
        // and launch its observer. One that started later waits for this one's role instead.
        CensusCase{"EarlierWithoutARoleCountsAsAMainWhoseObserverIsBeingLaunched", {{11, undecided, {}}, {self, undecided, {}}},
                   0, {{11, mainRole}, {0, observerRole}}, 0},
        CensusCase{"LaterWithoutARoleDoesNotCount", {{self, undecided, {}}, {Instance{.pid = 60, .earlier = false}}}, 0, {}, 0},
        // The observer a main instance is launching waits for no one else's role.
        CensusCase{"ObserverOfItsLauncherNextToAnEarlierUndecided", {{10, mainRole, 0}, {11, undecided, {}}, {self, undecided, {}}},
                   10, {{10, mainRole}}, 0},
        // A lone observer the new main instance cannot reach (another registry, or found through
        // /proc) still counts, but is not claimed; the observer launched instead keeps its place.
        CensusCase{"UnreachableLoneObserver", {{Instance{.pid = 11, .role = observerRole, .claimable = false}}}, 0,
                   {{11, observerRole}}, 0},
        CensusCase{"ObserverOfItsLauncherNextToAnUnreachableLoneObserver",
                   {{Instance{.pid = 11, .role = observerRole, .claimable = false}}, {20, mainRole, 0}, {self, undecided, {}}}, 20,
                   {{20, mainRole}}, 0},
        // The entry names an observer that ended; this process has its identifier now.
        CensusCase{"ObserverIdentifierReusedByThisProcess",
                   {{Instance{.pid = 10, .role = mainRole, .observer = self, .observerStartTime = selfStart - 1}}}, 0,
                   {{10, mainRole}, {0, observerRole}}, 0},
        // An entry written before start times were recorded: only its launcher names this process.
        CensusCase{"ObserverIdentifierWithoutStartTimeNamesThisProcessOnlyFromItsLauncher", {{10, mainRole, self}}, 0,
                   {{10, mainRole}, {0, observerRole}}, 0},
        CensusCase{"ObserverNamedWithItsStartTime",
                   {{Instance{.pid = 10, .role = mainRole, .observer = self, .observerStartTime = selfStart}}}, 10,
                   {{10, mainRole}}, 0},
        // The named observer ended and another observer got its identifier: a lone one.
        CensusCase{"NamedObserverIdentifierReusedByAnotherObserver",
                   {{Instance{.pid = 10, .role = mainRole, .observer = 11, .observerStartTime = 7}},
                    {Instance{.pid = 11, .role = observerRole, .startTime = 8}}},
                   0, {{10, mainRole}, {0, observerRole}, {11, observerRole}}, 11},
        // A main instance whose entry could not be written still launched this observer.
        CensusCase{"UnrecordedLauncher", {{10, undecided, {}}, {self, undecided, {}}}, 10, {{10, mainRole}}, 0},
        // A quitting launcher is watched, not counted: a main instance and its observer still are.
        CensusCase{"QuittingLauncherNextToAPair", {{10, mainRole, 11}, {11, observerRole, {}}, {20, quitting, {}}}, 20,
                   {{10, mainRole}, {11, observerRole}}, 0},
        CensusCase{"OwnEntryIgnored", {{self, mainRole, 0}}, 0, {}, 0}),
    [](const auto& testCase) { return testCase.param.name; });

} // namespace
} // namespace platform::testing

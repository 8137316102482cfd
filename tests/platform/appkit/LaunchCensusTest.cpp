// How a starting instance counts the others from their registry entries: the count its role is
// decided on, which instance is a lone observer, and that a main instance counts with its
// observer before that observer has joined.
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
    const auto census = LaunchCensus::count(c.instances, self, c.launcher);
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
        CensusCase{"QuittingAndUndecidedDoNotCount", {{10, quitting, {}}, {11, undecided, {}}, {12, quitting, {}}}, 0, {}, 0},
        // A main instance whose entry could not be written still launched this observer.
        CensusCase{"UnrecordedLauncher", {{10, undecided, {}}, {self, undecided, {}}}, 10, {{10, mainRole}}, 0},
        // A quitting launcher is watched, not counted: a main instance and its observer still are.
        CensusCase{"QuittingLauncherNextToAPair", {{10, mainRole, 11}, {11, observerRole, {}}, {20, quitting, {}}}, 20,
                   {{10, mainRole}, {11, observerRole}}, 0},
        CensusCase{"OwnEntryIgnored", {{self, mainRole, 0}}, 0, {}, 0}),
    [](const auto& testCase) { return testCase.param.name; });

} // namespace
} // namespace platform::testing

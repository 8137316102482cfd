/*
 * Checks the end state after a crash whose lone observer was not taken up. It reads `next`'s own
 * observer pid from its launch trace line and waits until that observer traces watching `next`. It
 * then requires exactly `lone`, `next` and that observer over `watchedFor`. Last, it kills `next`,
 * expects the crash-mode form and ends both observers.
 */
#include "tests/e2e/OwnObserverAfterCrash.h"

#include "tests/e2e/TraceLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

namespace velmora::e2e {

void expectItKeepsItsOwnObserver(const AppBundleCopy& bundle, pid_t lone, AppProcess& next,
                                 std::chrono::milliseconds watchedFor) {
    const auto own = next.waitForLine("--observerMode, hidden", startTimeout);
    ASSERT_TRUE(own) << ::testing::PrintToString(next.lines()) << bundle.stderrOf("next");
    const pid_t ownObserver = pidInTraceLine(*own);
    const auto watchingNext = "ObserverApp:\twatching the main instance (pid " + std::to_string(next.pid()) + ")";
    ASSERT_TRUE(bundle.watchProcesses(
        startTimeout, [&] { return bundle.stderrOf("next").find(watchingNext) != std::string::npos; }, 3))
        << bundle.stderrOf("next");
    // The predicate never holds, so this watch lasts all of `watchedFor`.
    bundle.watchProcesses(watchedFor, [] { return false; }, 3);
    std::vector<pid_t> running;
    for (const auto& process : bundle.processes()) running.push_back(process.pid);
    // Both lists are sorted so the comparison ignores the order processes() reports.
    std::sort(running.begin(), running.end());
    std::vector<pid_t> expected{lone, next.pid(), ownObserver};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(running, expected);
    // `lone` traces to the first instance's standard error, so a take-up would show there.
    EXPECT_EQ(bundle.stderrOf("main").find("taken up by the main instance"), std::string::npos);

    next.signal(SIGKILL);
    next.waitForExit(exitTimeout);
    EXPECT_TRUE(next.waitForLine("showing feedback form (crash mode)", startTimeout))
        << ::testing::PrintToString(next.lines());
    // `lone` is still running too, so both observers need the signal before the bundle can empty.
    for (const pid_t observer : {lone, ownObserver}) ::kill(observer, SIGTERM);
    EXPECT_TRUE(bundle.watchProcesses(exitTimeout, [&] { return bundle.processes().empty(); }, 3));
}

} // namespace velmora::e2e

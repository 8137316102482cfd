// Launches of the bundle at the same moment (a login item and a double click, say) settle to one
// main instance and one observer, however many there are: every other launch asks to quit and
// ends, launching no observer of its own, and the one observer watches the main instance that
// launched it.
#include "tests/e2e/AppBundleCopy.h"
#include "tests/e2e/AppProcess.h"
#include "tests/e2e/TraceLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace velmora::e2e {
namespace {

using namespace std::chrono_literals;

constexpr int rounds = 3;
const std::string observerLaunched = "--observerMode, hidden";

class SimultaneousLaunch : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        // A runtime folder of its own, so the registry holds only this test's instances.
        std::filesystem::create_directory(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    }

    std::unique_ptr<AppProcess> start(const std::string& name) {
        auto environment = bundle.environment();
        environment["XDG_RUNTIME_DIR"] = runtime.string();
        return std::make_unique<AppProcess>(bundle.executable(), std::vector<std::string>{"--skipApplicationFolderCheck"},
                                            environment, bundle.stderrPath(name));
    }


    struct Pair {
        std::size_t main;  // index of the started instance that stayed
        pid_t observer;
        bool operator==(const Pair&) const = default;
    };

    // The roles once settled: exactly two processes of the bundle, one of the instances started
    // and the one observer it launched, watching it (the observer writes to its launcher's
    // standard error). None until then.
    std::optional<Pair> settled(std::vector<std::unique_ptr<AppProcess>>& apps, const std::vector<std::string>& names) {
        const auto processes = bundle.processes();
        if (processes.size() != 2) return std::nullopt;
        std::optional<std::size_t> main;
        pid_t observer = -1;
        for (const auto& process : processes) {
            if (process.arguments == std::vector<std::string>{"--observerMode"}) {
                observer = process.pid;
                continue;
            }
            for (std::size_t i = 0; i < apps.size(); ++i)
                if (apps[i]->pid() == process.pid) main = i;
        }
        if (!main || observer < 0) return std::nullopt;
        if (!apps[*main]->waitForLine("(pid " + std::to_string(observer) + ") " + observerLaunched, 50ms)) return std::nullopt;
        const auto watching = "ObserverApp:\twatching the main instance (pid " + std::to_string(apps[*main]->pid()) + ")";
        if (bundle.stderrOf(names[*main]).find(watching) == std::string::npos) return std::nullopt;
        return Pair{*main, observer};
    }

    AppBundleCopy bundle{".launch" + std::to_string(::getpid())};
    std::filesystem::path runtime = bundle.folder() / "runtime";
};

TEST_P(SimultaneousLaunch, SettleToOneMainInstanceWatchedByTheObserverItLaunched) {
    const int count = GetParam();
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::string> names;
        std::vector<std::unique_ptr<AppProcess>> apps;
        const auto started = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i) {
            names.push_back("round" + std::to_string(round) + "-" + std::to_string(i));
            apps.push_back(start(names.back()));
        }

        std::optional<Pair> pair;
        for (const auto deadline = started + startTimeout; !pair && std::chrono::steady_clock::now() < deadline;) {
            pair = settled(apps, names);
            if (!pair) std::this_thread::sleep_for(20ms);
        }
        if (!pair) {
            std::string logs;
            for (const auto& name : names) logs += "--- " + name + "\n" + bundle.stderrOf(name);
            FAIL() << "processes: " << bundle.processes().size() << "\n" << logs;
        }
        // A figure to read, not a limit: speed is measured by bench/process/launch-settle-bench.sh.
        std::cout << count << " launches settled in "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count()
                  << " ms\n";

        // Every other launch completed its start, asked to quit and ended cleanly.
        for (std::size_t i = 0; i < apps.size(); ++i) {
            if (i == pair->main) continue;
            EXPECT_EQ(apps[i]->waitForExit(exitTimeout), 0) << "instance " << i;
            EXPECT_TRUE(apps[i]->waitForLine(helperEnabled, 0ms)) << "instance " << i;
        }
        // Settled for good: the same pair, and only the main instance ever launched an observer.
        EXPECT_EQ(settled(apps, names), pair);
        for (std::size_t i = 0; i < apps.size(); ++i)
            EXPECT_EQ(std::count_if(apps[i]->lines().begin(), apps[i]->lines().end(),
                                    [](const std::string& line) { return line.find(observerLaunched) != std::string::npos; }),
                      i == pair->main ? 1 : 0)
                << "instance " << i;

        apps[pair->main]->signal(SIGTERM);
        EXPECT_EQ(apps[pair->main]->waitForExit(exitTimeout), 0) << bundle.stderrOf(names[pair->main]);
        EXPECT_TRUE(bundle.processes().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Launches, SimultaneousLaunch, ::testing::Values(2, 3, 4, 5),
                         [](const auto& testCase) { return std::to_string(testCase.param) + "AtOnce"; });

} // namespace
} // namespace velmora::e2e

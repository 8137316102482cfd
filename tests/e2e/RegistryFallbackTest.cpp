// A registry of running instances that cannot live where it should (a plain file in the way, a
// read-only runtime folder) moves to a private place that works, and says so: the instance and its
// observer still see each other, so no chain of launches grows, and a further launch still finds
// both and quits. So does a launch that has no private runtime folder while a pair runs in one and
// the fallback folder in /tmp exists from earlier launches: it passed the runtime folder over, so
// it looks through /proc. After a crash, such a launch finds the lone observer only through /proc
// and keeps an observer of its own.
#include "tests/e2e/AppBundleCopy.h"
#include "tests/e2e/AppProcess.h"
#include "tests/e2e/OwnObserverAfterCrash.h"
#include "tests/e2e/TraceLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace velmora::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto watchedFor = 4s;

struct RuntimeFolderCase {
    std::string name;
    // Given the private runtime folder the pair runs in, prepares it and gives the XDG_RUNTIME_DIR
    // of the launches under test.
    std::function<std::string(const fs::path& runtime)> prepare;
};

void PrintTo(const RuntimeFolderCase& folderCase, std::ostream* out) { *out << folderCase.name; }

class RuntimeFolderLaunch : public ::testing::TestWithParam<RuntimeFolderCase> {
protected:
    std::unique_ptr<AppProcess> start(const std::string& name, const std::string& runtimeFolder) {
        auto environment = bundle.environment();
        // Empty reads as unset.
        environment["XDG_RUNTIME_DIR"] = runtimeFolder;
        return std::make_unique<AppProcess>(bundle.executable(), std::vector<std::string>{"--skipApplicationFolderCheck"},
                                            environment, bundle.stderrPath(name));
    }

    AppBundleCopy bundle{".runtime" + std::to_string(::getpid())};
};

class RegistryFallback : public RuntimeFolderLaunch {};

TEST_P(RegistryFallback, KeepsOneMainInstanceAndOneObserver) {
    const fs::path runtime = bundle.folder() / "runtime";
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    const auto runtimeFolder = GetParam().prepare(runtime);

    auto app = start("main", runtimeFolder);
    const auto watching = "ObserverApp:\twatching the main instance (pid " + std::to_string(app->pid()) + ")";
    ASSERT_TRUE(bundle.watchProcesses(startTimeout, [&] { return bundle.stderrOf("main").find(watching) != std::string::npos; }))
        << bundle.stderrOf("main");
    // Over several seconds nothing more is launched.
    bundle.watchProcesses(watchedFor, [] { return false; });
    ASSERT_EQ(bundle.processes().size(), 2u);
    const auto log = bundle.stderrOf("main");
    EXPECT_NE(log.find("The registry of running instances cannot use " + runtimeFolder + "/velmora-processes ("),
              std::string::npos)
        << log;

    // A launch by hand finds both in the registry's new place and quits by itself, launching
    // nothing.
    auto third = start("third", runtimeFolder);
    std::optional<int> status;
    EXPECT_TRUE(bundle.watchProcesses(startTimeout, [&] { return (status = third->waitForExit(0ms)).has_value(); }, 3));
    EXPECT_EQ(status, 0) << bundle.stderrOf("third");
    EXPECT_EQ(bundle.processes().size(), 2u);

    app->signal(SIGTERM);
    EXPECT_EQ(app->waitForExit(exitTimeout), 0) << bundle.stderrOf("main");
    EXPECT_TRUE(bundle.processes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Registries, RegistryFallback,
    ::testing::Values(
        RuntimeFolderCase{"PlainFileWhereItsFolderShouldBe",
                 [](const fs::path& runtime) {
                     std::ofstream(runtime / "velmora-processes") << "not a folder";
                     return runtime.string();
                 }},
        RuntimeFolderCase{"ReadOnlyRuntimeFolder",
                 [](const fs::path& runtime) {
                     // Root ignores permission bits; procfs refuses even root. This process's
                     // descriptor folder is private (mode 0500) and its owner's.
                     if (::geteuid() == 0) return "/proc/" + std::to_string(::getpid()) + "/fd";
                     fs::permissions(runtime, fs::perms::owner_read | fs::perms::owner_exec);
                     return runtime.string();
                 }}),
    [](const auto& testCase) { return testCase.param.name; });

class RuntimeFolderPassedOver : public RuntimeFolderLaunch {};

TEST_P(RuntimeFolderPassedOver, ALaunchByHandStillFindsThePairAndQuits) {
    // The fallback place as an earlier launch without a runtime folder left it: it is not new.
    const fs::path fallback = "/tmp/velmora-" + std::to_string(::geteuid());
    std::error_code ignored;
    fs::create_directory(fallback, ignored);
    fs::create_directory(fallback / "processes", ignored);
    ASSERT_TRUE(fs::is_directory(fallback / "processes"));

    const fs::path runtime = bundle.folder() / "runtime";
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    auto app = start("main", runtime.string());
    const auto watching = "ObserverApp:\twatching the main instance (pid " + std::to_string(app->pid()) + ")";
    ASSERT_TRUE(bundle.watchProcesses(startTimeout, [&] { return bundle.stderrOf("main").find(watching) != std::string::npos; }))
        << bundle.stderrOf("main");

    auto third = start("third", GetParam().prepare(runtime));
    std::optional<int> status;
    EXPECT_TRUE(bundle.watchProcesses(startTimeout, [&] { return (status = third->waitForExit(0ms)).has_value(); }, 3));
    EXPECT_EQ(status, 0) << bundle.stderrOf("third");
    EXPECT_FALSE(third->waitForLine("--observerMode, hidden", 0ms)) << "launched an observer";
    // Said once, under the registry's own label.
    EXPECT_NE(bundle.stderrOf("third").find("ProcessRegistry:\tThe registry of running instances may not hold every "
                                            "instance"),
              std::string::npos)
        << bundle.stderrOf("third");
    EXPECT_NE(bundle.stderrOf("third").find("2 running instance(s) that started earlier were found outside it"),
              std::string::npos)
        << bundle.stderrOf("third");
    bundle.watchProcesses(watchedFor, [] { return false; });
    EXPECT_EQ(bundle.processes().size(), 2u);

    app->signal(SIGTERM);
    EXPECT_EQ(app->waitForExit(exitTimeout), 0) << bundle.stderrOf("main");
    EXPECT_TRUE(bundle.watchProcesses(exitTimeout, [&] { return bundle.processes().empty(); }));
}

// The main instance crashed and its observer shows the form; a launch by hand without the runtime
// folder finds that observer only through /proc and could not tell it that it was taken up: it
// keeps the observer it launches, which shows the form when this main instance crashes in turn.
// (DiskStateTest reaches the same branch through a registry turned read-only, in a namespace.)
TEST_F(RuntimeFolderLaunch, AfterACrashALaunchThatCannotReachTheLoneObserverKeepsItsOwn) {
    const fs::path runtime = bundle.folder() / "runtime";
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    auto app = start("main", runtime.string());
    const auto launched = app->waitForLine("--observerMode, hidden", startTimeout);
    ASSERT_TRUE(launched) << bundle.stderrOf("main");
    const pid_t lone = pidInTraceLine(*launched);
    const auto watching = "ObserverApp:\twatching the main instance (pid " + std::to_string(app->pid()) + ")";
    ASSERT_TRUE(bundle.watchProcesses(startTimeout, [&] { return bundle.stderrOf("main").find(watching) != std::string::npos; }))
        << bundle.stderrOf("main");
    app->signal(SIGKILL);
    app->waitForExit(exitTimeout);
    ASSERT_TRUE(app->waitForLine("showing feedback form (crash mode)", startTimeout)) << ::testing::PrintToString(app->lines());

    auto next = start("next", "");
    expectItKeepsItsOwnObserver(bundle, lone, *next, watchedFor);
}

INSTANTIATE_TEST_SUITE_P(
    RuntimeFolders, RuntimeFolderPassedOver,
    ::testing::Values(RuntimeFolderCase{"Unset", [](const fs::path&) { return std::string(); }},
                      RuntimeFolderCase{"NotPrivate",
                                 [](const fs::path& runtime) {
                                     const auto open = runtime.parent_path() / "open-runtime";
                                     fs::create_directory(open);
                                     fs::permissions(open, fs::perms::owner_all | fs::perms::group_read |
                                                               fs::perms::group_exec | fs::perms::others_read |
                                                               fs::perms::others_exec);
                                     return open.string();
                                 }},
                      RuntimeFolderCase{"Removed",
                                 [](const fs::path& runtime) {
                                     // Moved away first: the running pair writes its entries
                                     // again for as long as the folder is there.
                                     const auto gone = runtime.parent_path() / "removed-runtime";
                                     fs::rename(runtime, gone);
                                     std::error_code ignored;
                                     fs::remove_all(gone, ignored);
                                     return runtime.string();
                                 }}),
    [](const auto& testCase) { return testCase.param.name; });

} // namespace
} // namespace velmora::e2e

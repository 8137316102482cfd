// The application on a disk that misbehaves, each in a private mount namespace with a tiny tmpfs
// (skipped where none can be made): a full settings disk neither crashes it nor starts a chain of
// observers; a registry folder that fills, turns read-only, vanishes or is replaced while a main
// instance and its observer run never lets a launch by hand become a second main instance; a
// registry lock held by a stopped instance delays a launch by a few seconds, no more.
#include "tests/e2e/AppBundleCopy.h"
#include "tests/e2e/AppProcess.h"
#include "tests/e2e/OwnObserverAfterCrash.h"
#include "tests/e2e/TraceLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace velmora::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto watchedFor = 4s;
const std::string unshareTool = "/usr/bin/unshare";
const std::string nsenterTool = "/usr/bin/nsenter";

// Runs a shell command line; whether it exited with 0.
bool run(const std::string& command) {
    const int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Why no private mount namespace with a tmpfs can be made here; none when one can.
std::optional<std::string> whyNoPrivateTmpfs(const fs::path& probe) {
    if (!run(unshareTool + " --version 2>/dev/null | grep -q util-linux"))
        return "unshare from util-linux is not installed";
    if (!fs::exists(nsenterTool)) return "nsenter from util-linux is not installed";
    fs::create_directories(probe);
    if (!run(unshareTool + " -Urm --propagation private sh -c " +
             quoted("mount -t tmpfs -o size=64k tmpfs " + probe.string()) + " 2>/dev/null"))
        return "user and mount namespaces (unshare -Urm) or tmpfs mounts are not allowed here";
    return std::nullopt;
}

class DiskState : public ::testing::Test {
protected:
    void SetUp() override {
        if (!needsPrivateTmpfs) return;
        if (const auto why = whyNoPrivateTmpfs(bundle.folder() / "probe")) GTEST_SKIP() << *why;
    }

    // Starts the application in a new user and mount namespace in which `mountPoint` is a tmpfs
    // of `kib` KiB that `prepare` (a shell command, run on it as "$1") sets up first.
    std::unique_ptr<AppProcess> startInPrivateTmpfs(const std::string& name, const fs::path& mountPoint, int kib,
                                                    const std::string& prepare,
                                                    const std::map<std::string, std::string>& environment) {
        fs::create_directories(mountPoint);
        const std::string script = "mount -t tmpfs -o size=" + std::to_string(kib) +
                                   "k,mode=0700 tmpfs \"$1\" || exit 99; " + prepare +
                                   "; shift; exec \"$@\"";
        return std::make_unique<AppProcess>(
            unshareTool,
            std::vector<std::string>{"-Urm", "--propagation", "private", "/bin/sh", "-c", script, "sh",
                                     mountPoint.string(), bundle.executable().string(), "--skipApplicationFolderCheck"},
            environment, bundle.stderrPath(name));
    }

    // Starts the application by hand in the namespace `inside` (a process) runs in.
    std::unique_ptr<AppProcess> startBeside(pid_t inside, const std::string& name,
                                            const std::map<std::string, std::string>& environment) {
        return std::make_unique<AppProcess>(
            nsenterTool,
            std::vector<std::string>{"-t", std::to_string(inside), "-U", "-m", "--preserve-credentials", "--",
                                     bundle.executable().string(), "--skipApplicationFolderCheck"},
            environment, bundle.stderrPath(name));
    }
    std::unique_ptr<AppProcess> startBeside(const AppProcess& inside, const std::string& name,
                                            const std::map<std::string, std::string>& environment) {
        return startBeside(inside.pid(), name, environment);
    }

    // Runs `command` (a shell command line, "$0" being `argument`) in the namespace `inside` runs in.
    bool runBeside(pid_t inside, const std::string& command, const std::string& argument) {
        return run(nsenterTool + " -t " + std::to_string(inside) + " -U -m --preserve-credentials -- sh -c " +
                   quoted(command) + " " + quoted(argument));
    }
    bool runBeside(const AppProcess& inside, const std::string& command, const std::string& argument) {
        return runBeside(inside.pid(), command, argument);
    }


    bool observerWatches(const std::string& name, pid_t mainPid) const {
        return bundle.stderrOf(name).find("ObserverApp:\twatching the main instance (pid " + std::to_string(mainPid) +
                                          ")") != std::string::npos;
    }

    static std::size_t occurrences(const std::string& text, const std::string& part) {
        std::size_t count = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
        return count;
    }

    bool needsPrivateTmpfs = true;
    AppBundleCopy bundle{".disk" + std::to_string(::getpid())};
};

// The registry's lock held by the test, as an instance stopped inside its launch turn holds it.
class LockedRegistry : public DiskState {
protected:
    LockedRegistry() { needsPrivateTmpfs = false; }

    void SetUp() override {
        DiskState::SetUp();
        const fs::path runtime = bundle.folder() / "runtime";
        fs::create_directories(runtime / "velmora-processes");
        fs::permissions(runtime, fs::perms::owner_all);
        fs::permissions(runtime / "velmora-processes", fs::perms::owner_all);
        lock = ::open((runtime / "velmora-processes" / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(lock, 0);
        ASSERT_EQ(::flock(lock, LOCK_EX), 0);
        environment = bundle.environment();
        environment["XDG_RUNTIME_DIR"] = runtime.string();
    }
    void TearDown() override { releaseLock(); }
    void releaseLock() {
        if (lock >= 0) ::close(lock);
        lock = -1;
    }

    std::unique_ptr<AppProcess> start(const std::string& name) {
        return std::make_unique<AppProcess>(bundle.executable(), std::vector<std::string>{"--skipApplicationFolderCheck"},
                                            environment, bundle.stderrPath(name));
    }

    int lock = -1;
    std::map<std::string, std::string> environment;
};

// The settings folder's file system is full: the change counter's page cannot be had. The instance
// and its observer start and stay, the only ones, and each says once why settings go without it.
TEST_F(DiskState, AFullSettingsDiskNeitherCrashesNorChainsObservers) {
    const fs::path settings = bundle.folder() / "config";
    auto app = startInPrivateTmpfs("main", settings, 256,
                                   "dd if=/dev/zero of=\"$1/filler\" bs=4k >/dev/null 2>&1; true", bundle.environment());
    ASSERT_TRUE(bundle.watchProcesses(startTimeout, [&] { return observerWatches("main", app->pid()); }))
        << bundle.stderrOf("main");
    bundle.watchProcesses(watchedFor, [&] { return app->waitForExit(0ms).has_value(); });
    ASSERT_EQ(bundle.processes().size(), 2u) << bundle.stderrOf("main");

    const auto log = bundle.stderrOf("main");
    const auto said = occurrences(log, ".json.lock cannot hold the change counter (No space left on device)");
    EXPECT_GE(said, 1u) << log;
    EXPECT_LE(said, 2u) << "once per process: " << log;

    app->signal(SIGTERM);
    EXPECT_EQ(app->waitForExit(exitTimeout), 0) << bundle.stderrOf("main");
    EXPECT_TRUE(bundle.processes().empty());
}

struct FolderChange {
    const char* name;
    const char* command;  // a shell command; "$0" is the runtime folder holding "velmora-processes"
};

void PrintTo(const FolderChange& change, std::ostream* out) { *out << change.name; }

class RegistryFolderChange : public DiskState, public ::testing::WithParamInterface<FolderChange> {};

// The registry folder becomes unusable while a main instance and its observer run. A launch by
// hand then uses another place, yet still counts the pair and quits: never a second pair.
TEST_P(RegistryFolderChange, ALaunchByHandStillFindsTheRunningPair) {
    const fs::path runtime = bundle.folder() / "runtime";
    auto environment = bundle.environment();
    environment["XDG_RUNTIME_DIR"] = runtime.string();
    auto app = startInPrivateTmpfs("main", runtime, 64, "true", environment);
    ASSERT_TRUE(bundle.watchProcesses(startTimeout, [&] { return observerWatches("main", app->pid()); }))
        << bundle.stderrOf("main");

    ASSERT_TRUE(runBeside(*app, GetParam().command, runtime.string()));

    auto third = startBeside(*app, "third", environment);
    std::optional<int> status;
    EXPECT_TRUE(bundle.watchProcesses(startTimeout, [&] { return (status = third->waitForExit(0ms)).has_value(); }, 3))
        << bundle.stderrOf("third");
    EXPECT_EQ(status, 0) << bundle.stderrOf("third");
    EXPECT_FALSE(third->waitForLine("--observerMode, hidden", 0ms)) << "launched an observer";
    // Over several seconds nothing more is launched.
    bundle.watchProcesses(watchedFor, [] { return false; });
    EXPECT_EQ(bundle.processes().size(), 2u);

    app->signal(SIGTERM);
    EXPECT_EQ(app->waitForExit(exitTimeout), 0) << bundle.stderrOf("main");
    EXPECT_TRUE(bundle.processes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, RegistryFolderChange,
    ::testing::Values(FolderChange{"FillsUp", "dd if=/dev/zero of=\"$0/filler\" bs=4k >/dev/null 2>&1; true"},
                      FolderChange{"TurnsReadOnly", "mount -o remount,ro \"$0\""},
                      FolderChange{"IsRemoved", "rm -rf \"$0/velmora-processes\""},
                      // The running instances may make the folder again at once; the file then
                      // goes in only when it wins.
                      FolderChange{"IsReplacedByAFile",
                                   "rm -rf \"$0/velmora-processes\"; echo x > \"$0/velmora-processes\" "
                                   "2>/dev/null; true"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The main instance crashed (its observer shows the form), then the registry folder turned
// read-only. A launch by hand reads the lone observer there but cannot record that it takes it up,
// and the observer would never hear of it: it keeps the observer it launches, which watches it and
// shows the form when it crashes in turn.
TEST_F(DiskState, AfterACrashALaunchThatCannotReachTheLoneObserverKeepsItsOwn) {
    const fs::path runtime = bundle.folder() / "runtime";
    auto environment = bundle.environment();
    environment["XDG_RUNTIME_DIR"] = runtime.string();
    auto app = startInPrivateTmpfs("main", runtime, 64, "true", environment);
    const auto launched = app->waitForLine("--observerMode, hidden", startTimeout);
    ASSERT_TRUE(launched) << bundle.stderrOf("main");
    const pid_t lone = pidInTraceLine(*launched);
    ASSERT_TRUE(bundle.watchProcesses(startTimeout, [&] { return observerWatches("main", app->pid()); }))
        << bundle.stderrOf("main");
    app->signal(SIGKILL);
    app->waitForExit(exitTimeout);
    ASSERT_TRUE(app->waitForLine("showing feedback form (crash mode)", startTimeout));
    ASSERT_TRUE(runBeside(lone, "mount -o remount,ro \"$0\"", runtime.string()));

    auto next = startBeside(lone, "next", environment);
    expectItKeepsItsOwnObserver(bundle, lone, *next, watchedFor);
}

// An instance stopped inside its launch turn holds the registry's lock (here the test holds it):
// launches wait a few seconds, then decide from what they can see, and say why.
TEST_F(LockedRegistry, ALockHeldByAStoppedInstanceDelaysLaunchesButDoesNotBlockThem) {
    auto app = start("main");
    ASSERT_TRUE(bundle.watchProcesses(startTimeout, [&] { return observerWatches("main", app->pid()); }))
        << bundle.stderrOf("main");
    EXPECT_NE(bundle.stderrOf("main").find("stayed locked for"), std::string::npos) << bundle.stderrOf("main");

    auto third = start("third");
    std::optional<int> status;
    EXPECT_TRUE(bundle.watchProcesses(startTimeout, [&] { return (status = third->waitForExit(0ms)).has_value(); }, 3));
    EXPECT_EQ(status, 0) << bundle.stderrOf("third");
    EXPECT_NE(bundle.stderrOf("third").find("stayed locked for"), std::string::npos) << bundle.stderrOf("third");
    EXPECT_EQ(bundle.processes().size(), 2u);

    releaseLock();
    app->signal(SIGTERM);
    EXPECT_EQ(app->waitForExit(exitTimeout), 0) << bundle.stderrOf("main");
    EXPECT_TRUE(bundle.processes().empty());
}

// Launches at the same moment while a stopped instance holds the lock all decide past it at once:
// they still settle on one main instance, watched by the observer it launched, and every other
// launch quits. None takes another for the earlier one while that one takes it so too.
TEST_F(LockedRegistry, LaunchesThatAllDecidePastTheLockSettleOnOneMainInstance) {
    std::vector<std::unique_ptr<AppProcess>> apps;
    for (int i = 0; i < 4; ++i) apps.push_back(start("launch" + std::to_string(i)));

    // Every launch but one quits by itself.
    std::vector<std::optional<int>> statuses(apps.size());
    const auto ended = [&] {
        std::size_t count = 0;
        for (std::size_t i = 0; i < apps.size(); ++i)
            if (statuses[i] || (statuses[i] = apps[i]->waitForExit(0ms))) ++count;
        return count;
    };
    bundle.watchProcesses(startTimeout, [&] { return ended() + 1 >= apps.size(); }, apps.size() + 1);
    std::string logs;
    for (std::size_t i = 0; i < apps.size(); ++i) logs += bundle.stderrOf("launch" + std::to_string(i));
    ASSERT_EQ(ended(), apps.size() - 1) << logs;
    const auto main = static_cast<std::size_t>(std::find(statuses.begin(), statuses.end(), std::nullopt) - statuses.begin());
    for (const auto& status : statuses) {
        if (status) {
            EXPECT_EQ(*status, 0) << logs;
        }
    }
    const auto mainName = "launch" + std::to_string(main);
    EXPECT_TRUE(bundle.watchProcesses(startTimeout, [&] { return observerWatches(mainName, apps[main]->pid()); }))
        << bundle.stderrOf(mainName);
    EXPECT_EQ(bundle.processes().size(), 2u) << logs;

    releaseLock();
    apps[main]->signal(SIGTERM);
    EXPECT_EQ(apps[main]->waitForExit(exitTimeout), 0) << bundle.stderrOf(mainName);
    EXPECT_TRUE(bundle.processes().empty());
}

class RemadeRegistry : public DiskState {
protected:
    RemadeRegistry() { needsPrivateTmpfs = false; }
};

// A lone observer (its main instance crashed, the form open) whose registry folder is removed:
// it writes its entry again in the folder made anew, and still hears when the next main instance
// launched by hand takes it up.
TEST_F(RemadeRegistry, ALoneObserverIsStillTakenUpAfterItsFolderWasMadeAgain) {
    const fs::path runtime = bundle.folder() / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    auto environment = bundle.environment();
    environment["XDG_RUNTIME_DIR"] = runtime.string();
    const auto start = [&](const std::string& name) {
        return std::make_unique<AppProcess>(bundle.executable(), std::vector<std::string>{"--skipApplicationFolderCheck"},
                                            environment, bundle.stderrPath(name));
    };
    auto app = start("main");
    const auto launched = app->waitForLine("--observerMode, hidden", startTimeout);
    ASSERT_TRUE(launched);
    ASSERT_TRUE(bundle.watchProcesses(startTimeout, [&] { return observerWatches("main", app->pid()); }))
        << bundle.stderrOf("main");
    const pid_t observerPid = pidInTraceLine(*launched);
    app->signal(SIGKILL);
    app->waitForExit(exitTimeout);
    ASSERT_TRUE(app->waitForLine("showing feedback form (crash mode)", startTimeout));

    const fs::path folder = runtime / "velmora-processes";
    fs::remove_all(folder);
    const auto entryBack = [&] {
        std::error_code error;
        for (const auto& file : fs::directory_iterator(folder, error))
            if (file.path().filename().string().rfind(std::to_string(observerPid) + "-", 0) == 0) return true;
        return false;
    };
    ASSERT_TRUE(bundle.watchProcesses(startTimeout, entryBack)) << "the observer's entry is not written again";

    auto next = start("next");
    const auto takenUp = "ObserverApp:\ttaken up by the main instance (pid " + std::to_string(next->pid()) + ")";
    EXPECT_TRUE(bundle.watchProcesses(startTimeout, [&] { return bundle.stderrOf("main").find(takenUp) != std::string::npos; }))
        << bundle.stderrOf("main") << bundle.stderrOf("next");
    EXPECT_FALSE(next->waitForLine("--observerMode, hidden", 0ms)) << "launched a second observer";
    EXPECT_EQ(bundle.processes().size(), 2u);

    next->signal(SIGTERM);
    EXPECT_EQ(next->waitForExit(exitTimeout), 0) << bundle.stderrOf("next");
    EXPECT_TRUE(bundle.watchProcesses(exitTimeout, [&] { return bundle.processes().empty(); }));
}

} // namespace
} // namespace velmora::e2e

// The application keeps a hidden observer process of its own bundle, and quitting through a
// termination signal ends both: the observer first, then the main instance, with status 0.
#include "tests/e2e/AppBundleCopy.h"
#include "tests/e2e/AppProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <string>
#include <unistd.h>
#include <vector>

namespace velmora::e2e {
namespace {

using namespace std::chrono_literals;

constexpr auto startTimeout = 60s;  // sanitizer builds start slowly
constexpr auto exitTimeout = 30s;
const std::string helperEnabled = "banner: posted \"Helper Enabled\"";

struct ProcessEntry {
    pid_t pid;
    std::vector<std::string> arguments;
};

// Every process that runs `executable`, with its arguments (the program path left out).
std::vector<ProcessEntry> processesOf(const std::filesystem::path& executable) {
    std::vector<ProcessEntry> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const auto name = entry.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
        std::ifstream in(entry.path() / "cmdline");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> parts;
        std::stringstream stream(text);
        for (std::string part; std::getline(stream, part, '\0');) parts.push_back(part);
        if (parts.empty() || parts.front() != executable.string()) continue;
        found.push_back({static_cast<pid_t>(std::stol(name)), {parts.begin() + 1, parts.end()}});
    }
    return found;
}

class ObserverProcessE2e : public ::testing::Test {
protected:
    void TearDown() override {
        // Whatever the outcome, no process of this bundle copy stays behind.
        for (const auto& process : processesOf(bundle.executable())) ::kill(process.pid, SIGKILL);
    }

    std::unique_ptr<AppProcess> start(const std::string& name) {
        return std::make_unique<AppProcess>(
            bundle.executable(), std::vector<std::string>{"--skipApplicationFolderCheck"},
            std::map<std::string, std::string>{{"XDG_CONFIG_HOME", (bundle.folder() / "config").string()},
                                               {"XDG_STATE_HOME", (bundle.folder() / "state").string()},
                                               {"VELMORA_DESKTOP", ""},
                                               {"VELMORA_LOG_LEVEL", "debug"}},
            bundle.folder() / (name + ".stderr"));
    }

    std::string stderrOf(const std::string& name) const {
        std::ifstream in(bundle.folder() / (name + ".stderr"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The observer has chosen observer mode (it logs to the same standard error): from now on it
    // takes a termination signal as a request to quit and watches the main instance.
    bool waitUntilObserving(const std::string& name) const {
        const auto deadline = std::chrono::steady_clock::now() + startTimeout;
        while (stderrOf(name).find("Observer:\twatching the main instance") == std::string::npos) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

    AppBundleCopy bundle{".observer" + std::to_string(::getpid())};
};

TEST_F(ObserverProcessE2e, StartsOneHiddenObserverAndSigtermEndsBoth) {
    auto app = start("main");
    const auto launched = app->waitForLine("--observerMode, hidden", startTimeout);
    ASSERT_TRUE(launched) << ::testing::PrintToString(app->lines());
    ASSERT_TRUE(app->waitForLine(helperEnabled, startTimeout));
    ASSERT_TRUE(waitUntilObserving("main")) << stderrOf("main");

    // "launched Velmora.app (pid N) --observerMode, hidden"
    const auto open = launched->find("(pid ");
    ASSERT_NE(open, std::string::npos);
    const pid_t observerPid = static_cast<pid_t>(std::stol(launched->substr(open + 5)));

    std::vector<ProcessEntry> observers;
    for (const auto& process : processesOf(bundle.executable()))
        if (process.pid != app->pid()) observers.push_back(process);
    ASSERT_EQ(observers.size(), 1u);
    EXPECT_EQ(observers.front().pid, observerPid);
    EXPECT_EQ(observers.front().arguments, std::vector<std::string>{"--observerMode"});
    // A session of its own, so signals to the main instance's group never reach it.
    EXPECT_EQ(::getsid(observerPid), observerPid);

    app->signal(SIGTERM);
    EXPECT_EQ(app->waitForExit(exitTimeout), 0) << stderrOf("main");
    // Both write to the same trace: the observer ended (and was reaped) before the main instance.
    const auto& lines = app->lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("app: terminated") != std::string::npos; }),
              2)
        << ::testing::PrintToString(lines);
    EXPECT_TRUE(processesOf(bundle.executable()).empty());
}

TEST_F(ObserverProcessE2e, AnObserverWhoseMainInstanceIsKilledDoesNotLinger) {
    auto app = start("main");
    ASSERT_TRUE(app->waitForLine("--observerMode, hidden", startTimeout));
    ASSERT_TRUE(app->waitForLine(helperEnabled, startTimeout));
    ASSERT_TRUE(waitUntilObserving("main")) << stderrOf("main");

    app->signal(SIGKILL);
    app->waitForExit(exitTimeout);
    // The orphan is nobody's child here: it is gone once /proc no longer lists it.
    const auto deadline = std::chrono::steady_clock::now() + exitTimeout;
    while (!processesOf(bundle.executable()).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(processesOf(bundle.executable()).empty());
}

} // namespace
} // namespace velmora::e2e

// The application bundle as a process: it starts on the default desktop, shows its first banner
// in the trace, and quits cleanly on a termination signal.
#include "tests/e2e/AppBundleCopy.h"
#include "tests/e2e/AppProcess.h"
#include "tests/e2e/TraceLines.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace velmora::e2e {
namespace {

using namespace std::chrono_literals;

class Startup : public ::testing::Test {
protected:
    std::unique_ptr<AppProcess> start(const std::string& name, std::vector<std::string> arguments = {}) {
        return std::make_unique<AppProcess>(bundle.executable(), arguments, bundle.environment(),
                                            bundle.stderrPath(name));
    }



    AppBundleCopy bundle{".e2e" + std::to_string(::getpid())};
};

TEST_F(Startup, ShowsTheHelperBannerAndQuitsOnSigterm) {
    auto app = start("main", {"--skipApplicationFolderCheck"});
    ASSERT_TRUE(app->waitForLine(helperEnabled, startTimeout)) << ::testing::PrintToString(app->lines());

    app->signal(SIGTERM);
    EXPECT_EQ(app->waitForExit(exitTimeout), 0) << bundle.stderrOf("main");
    EXPECT_TRUE(app->waitForLine("app: terminated", 1s));
    const auto log = bundle.stderrOf("main");
    EXPECT_NE(log.find("VelmoraApp:\tlaunched Velmora v."), std::string::npos) << log;
}

TEST_F(Startup, QuitsOnSigintWhileTicking) {
    // Ticks as often as the monitor allows, so the signal meets one in flight more often than not.
    std::filesystem::create_directories(bundle.folder() / "config");
    std::ofstream(bundle.folder() / "config" / (bundle.bundleIdentifier() + ".json")) << R"({"timerInterval": 0.001})";
    auto app = start("main", {"--skipApplicationFolderCheck"});
    ASSERT_TRUE(app->waitForLine(helperEnabled, startTimeout));
    app->signal(SIGINT);
    EXPECT_EQ(app->waitForExit(exitTimeout), 0) << bundle.stderrOf("main");
}

TEST_F(Startup, AThirdInstanceQuitsByItself) {
    auto first = start("first", {"--skipApplicationFolderCheck"});
    ASSERT_TRUE(first->waitForLine(helperEnabled, startTimeout));
    auto second = start("second", {"--skipApplicationFolderCheck"});
    ASSERT_TRUE(second->waitForLine(helperEnabled, startTimeout));

    // Two others of the same bundle run: the third asks to quit, and still completes its launch.
    auto third = start("third", {"--skipApplicationFolderCheck"});
    EXPECT_EQ(third->waitForExit(startTimeout), 0);
    EXPECT_TRUE(third->waitForLine(helperEnabled, 0s));

    for (auto* app : {first.get(), second.get()}) {
        app->signal(SIGTERM);
        EXPECT_EQ(app->waitForExit(exitTimeout), 0);
    }
}

// A scenario that does not parse stops the start: the message names the file and the place, the
// status is a failure, and nothing ran (no trace line, no launch in the log).
TEST_F(Startup, ARefusedScenarioStopsTheStartWithItsPlace) {
    const auto scenario = (bundle.folder() / "huge-screen.json").string();
    std::filesystem::create_directories(bundle.folder());
    std::ofstream(scenario) << R"({"screens": [{"frame": [0, 0, 1e308, 1080]}]})";
    AppProcess app(bundle.executable(), {"--skipApplicationFolderCheck"}, bundle.environment(scenario),
                   bundle.stderrPath("refused"));
    const auto status = app.waitForExit(startTimeout);
    ASSERT_TRUE(status);
    EXPECT_NE(*status, 0);
    const auto log = bundle.stderrOf("refused");
    EXPECT_NE(log.find("velmora: desktop scenario refused: " + scenario + ": screens[0].frame: "), std::string::npos)
        << log;
    EXPECT_EQ(log.find("launched Velmora"), std::string::npos) << log;
    app.waitForLine("never written", 0s);
    EXPECT_TRUE(app.lines().empty()) << ::testing::PrintToString(app.lines());
}

} // namespace
} // namespace velmora::e2e

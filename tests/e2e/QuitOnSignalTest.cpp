// Termination signals while a Keynote show plays: the application quits cleanly (status 0, no
// crash record) whenever the signal comes, also in the middle of a tick, and two signals at once
// never leave it running. (A second signal while quitting is stuck is covered by the unit tests.)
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

const std::string showPlaying = "keynote: slide 2 of 3";

// Keynote shows slide 1 of a three-slide deck on the second screen as soon as the desktop starts,
// and the show goes on until the application quits.
constexpr const char* playingShow = R"({
  "screens": [
    { "id": 1, "frame": [0, 0, 1920, 1080] },
    { "id": 2, "frame": [1920, 0, 1920, 1080] }
  ],
  "applications": [
    {
      "type": "keynote", "name": "Keynote", "version": "13.1",
      "slideShowScreen": 2, "presenterViewScreen": 1,
      "presentations": [
        {
          "name": "Signals.key", "path": "/Users/presenter/Documents/Signals.key",
          "slides": [
            { "notes": "First slide." },
            { "notes": "Second slide." },
            { "notes": "Third slide." }
          ]
        }
      ]
    }
  ],
  "timeline": [
    { "at": 0.0, "action": "startSlideShow", "application": "keynote", "slide": 1 },
    { "at": 0.2, "action": "key", "key": "right" }
  ]
})";

class QuitOnSignal : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(bundle.folder() / "config");
        std::ofstream(bundle.folder() / "scenario.json") << playingShow;
    }

    // Ticks as often as the monitor allows, so a signal meets a tick in flight more often than not.
    void tickFast() {
        std::ofstream(bundle.folder() / "config" / (bundle.bundleIdentifier() + ".json")) << R"({"timerInterval": 0.001})";
    }

    std::unique_ptr<AppProcess> startWithShow(const std::string& name) {
        auto app = std::make_unique<AppProcess>(
            bundle.executable(), std::vector<std::string>{"--skipApplicationFolderCheck"},
            bundle.environment((bundle.folder() / "scenario.json").string()),
            bundle.stderrPath(name));
        return app;
    }


    // Every crash record the reporter wrote, one per line.
    std::string crashRecords() const {
        std::string records;
        const auto reports = bundle.folder() / "state" / bundle.bundleIdentifier() / "reports";
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(reports, error)) {
            if (!entry.is_regular_file()) continue;
            std::istringstream lines(read(entry.path()));
            for (std::string line; std::getline(lines, line);)
                if (line.find("\"type\":\"crash\"") != std::string::npos) records += line + "\n";
        }
        return records;
    }

    static std::string read(const std::filesystem::path& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    AppBundleCopy bundle{".signals" + std::to_string(::getpid())};
};

class QuitOnSignalWhileShowing : public QuitOnSignal, public ::testing::WithParamInterface<int> {};

TEST_P(QuitOnSignalWhileShowing, ExitsCleanly) {
    auto app = startWithShow("main");
    ASSERT_TRUE(app->waitForLine(helperEnabled, startTimeout)) << ::testing::PrintToString(app->lines());
        ASSERT_TRUE(app->waitForLine(showPlaying, startTimeout)) << ::testing::PrintToString(app->lines());
    app->signal(GetParam());
    EXPECT_EQ(app->waitForExit(exitTimeout), 0) << bundle.stderrOf("main");
    EXPECT_TRUE(app->waitForLine("app: terminated", 1s));
    EXPECT_EQ(crashRecords(), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitOnSignalWhileShowing, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& testCase) { return std::string(testCase.param == SIGTERM ? "SIGTERM" : "SIGINT"); });

TEST_F(QuitOnSignal, ASigtermDuringATickAlwaysExitsCleanly) {
    tickFast();
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string name = "round" + std::to_string(round);
        auto app = startWithShow(name);
        ASSERT_TRUE(app->waitForLine(helperEnabled, startTimeout)) << ::testing::PrintToString(app->lines());
        ASSERT_TRUE(app->waitForLine(showPlaying, startTimeout)) << ::testing::PrintToString(app->lines());
        app->signal(SIGTERM);
        ASSERT_EQ(app->waitForExit(exitTimeout), 0) << bundle.stderrOf(name);
    }
    EXPECT_EQ(crashRecords(), "");
}

TEST_F(QuitOnSignal, TwoSignalsAtOnceNeverLeaveItRunning) {
    auto app = startWithShow("main");
    ASSERT_TRUE(app->waitForLine(helperEnabled, startTimeout)) << ::testing::PrintToString(app->lines());
    ASSERT_TRUE(app->waitForLine(showPlaying, startTimeout)) << ::testing::PrintToString(app->lines());
    // Stopped, the process takes both signals only once it goes on: the lower one (SIGINT) starts
    // quitting and SIGTERM follows while it quits. The quit still ends it, cleanly.
    app->signal(SIGSTOP);
    app->signal(SIGINT);
    app->signal(SIGTERM);
    app->signal(SIGCONT);
    EXPECT_EQ(app->waitForExit(exitTimeout), 0) << bundle.stderrOf("main");
    EXPECT_EQ(::kill(app->pid(), 0), -1) << "still running";
    EXPECT_TRUE(app->waitForLine("app: terminated", 1s));
}

} // namespace
} // namespace velmora::e2e

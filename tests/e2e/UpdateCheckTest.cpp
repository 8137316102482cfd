// The background update check of the real bundle against a feed that the scenario's site serves
// ("-feedurl"): a newer item shows the "update found" alert five seconds after start; the same
// version shows nothing and the application goes on until it is told to quit.
#include "tests/e2e/AppBundleCopy.h"
#include "tests/e2e/AppProcess.h"
#include "tests/e2e/TraceLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace velmora::e2e {
namespace {

using namespace std::chrono_literals;

constexpr const char* feed = "https://updates.example.com/feeds/appcast.xml";

// The build's CFBundleVersion is 100. `timeline` is a JSON array of scenario actions.
std::string scenarioServing(const std::string& version, const std::string& timeline = "[]") {
    return R"({
  "screens": [ { "id": 1, "frame": [0, 0, 1920, 1080] } ],
  "timeline": )" + timeline + R"(,
  "sites": [ { "origin": "https://updates.example.com", "pages": { "/feeds/appcast.xml":
    "<rss version='2.0' xmlns:sparkle='http://www.andymatuschak.org/xml-namespaces/sparkle'><channel><item><title>Next</title><enclosure url='https://downloads.example.com/next.zip' sparkle:version=')" +
           version + R"('/></item></channel></rss>" } } ]
})";
}

class UpdateCheck : public ::testing::Test {
protected:
    std::unique_ptr<AppProcess> start(const std::string& version, const std::string& timeline = "[]") {
        const auto scenario = bundle.folder() / "scenario.json";
        std::ofstream(scenario) << scenarioServing(version, timeline);
        return std::make_unique<AppProcess>(
            bundle.executable(), std::vector<std::string>{"--skipApplicationFolderCheck", "-feedurl", feed},
            bundle.environment(scenario.string()), bundle.folder() / "main.stderr");
    }

    // Chooses "Check for Updates..." once the background check (5 s after start) is over.
    static constexpr const char* checkFromTheMenu =
        R"([ { "at": 7, "action": "chooseMenuItem", "title": "Check for Updates..." } ])";

    AppBundleCopy bundle{".updates" + std::to_string(::getpid())};
};

TEST_F(UpdateCheck, ANewerItemShowsUpdateFound) {
    auto app = start("101");
    ASSERT_TRUE(app->waitForLine("alert: \"update found\"", startTimeout)) << ::testing::PrintToString(app->lines());
    EXPECT_TRUE(app->waitForLine(std::string("updates: checking in background ") + feed, 0s));
    app->signal(SIGTERM);
    EXPECT_EQ(app->waitForExit(exitTimeout), 0);
}

TEST_F(UpdateCheck, TheSameVersionShowsNothingInTheBackground) {
    auto app = start("100");
    ASSERT_TRUE(app->waitForLine("updates: no update", startTimeout)) << ::testing::PrintToString(app->lines());
    EXPECT_FALSE(app->waitForLine("alert:", 0s));
    app->signal(SIGTERM);
    EXPECT_EQ(app->waitForExit(exitTimeout), 0);
}

TEST_F(UpdateCheck, CheckForUpdatesInTheMenuTellsUpToDateForTheSameVersion) {
    auto app = start("100", checkFromTheMenu);
    ASSERT_TRUE(app->waitForLine("menu: chose \"Check for Updates...\"", startTimeout))
        << ::testing::PrintToString(app->lines());
    ASSERT_TRUE(app->waitForLine("alert: \"up to date\"", startTimeout)) << ::testing::PrintToString(app->lines());
    app->signal(SIGTERM);
    EXPECT_EQ(app->waitForExit(exitTimeout), 0);
}

TEST_F(UpdateCheck, CheckForUpdatesInTheMenuTellsUpdateFoundForANewerItem) {
    auto app = start("101", checkFromTheMenu);
    ASSERT_TRUE(app->waitForLine("menu: chose \"Check for Updates...\"", startTimeout))
        << ::testing::PrintToString(app->lines());
    // The background check told once already; the check the user asked for tells again.
    const auto& lines = app->lines();
    const auto chosen = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("menu: chose") != std::string::npos;
    });
    EXPECT_TRUE(app->waitForLine("alert: \"update found\"", startTimeout,
                                 static_cast<std::size_t>(chosen - lines.begin()) + 1))
        << ::testing::PrintToString(app->lines());
    app->signal(SIGTERM);
    EXPECT_EQ(app->waitForExit(exitTimeout), 0);
}

} // namespace
} // namespace velmora::e2e

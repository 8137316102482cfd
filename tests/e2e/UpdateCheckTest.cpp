// The background update check of the real bundle against a feed that the scenario's site serves
// ("-feedurl"): a newer item shows the "update found" alert five seconds after start; the same
// version shows nothing and the application goes on until it is told to quit.
#include "tests/e2e/AppBundleCopy.h"
#include "tests/e2e/AppProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace velmora::e2e {
namespace {

using namespace std::chrono_literals;

constexpr auto startTimeout = 60s;  // sanitizer builds start slowly
constexpr auto exitTimeout = 30s;
constexpr const char* feed = "https://updates.example.com/feeds/appcast.xml";

// The build's CFBundleVersion is 100.
std::string scenarioServing(const std::string& version) {
    return R"({
  "screens": [ { "id": 1, "frame": [0, 0, 1920, 1080] } ],
  "sites": [ { "origin": "https://updates.example.com", "pages": { "/feeds/appcast.xml":
    "<rss version='2.0' xmlns:sparkle='http://www.andymatuschak.org/xml-namespaces/sparkle'><channel><item><title>Next</title><enclosure url='https://downloads.example.com/next.zip' sparkle:version=')" +
           version + R"('/></item></channel></rss>" } } ]
})";
}

class UpdateCheck : public ::testing::Test {
protected:
    std::unique_ptr<AppProcess> start(const std::string& version) {
        std::ofstream(bundle.folder() / "scenario.json") << scenarioServing(version);
        return std::make_unique<AppProcess>(
            bundle.executable(), std::vector<std::string>{"--skipApplicationFolderCheck", "-feedurl", feed},
            std::map<std::string, std::string>{{"XDG_CONFIG_HOME", (bundle.folder() / "config").string()},
                                               {"XDG_STATE_HOME", (bundle.folder() / "state").string()},
                                               {"VELMORA_DESKTOP", (bundle.folder() / "scenario.json").string()}},
            bundle.folder() / "main.stderr");
    }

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

} // namespace
} // namespace velmora::e2e

// The feed the manager sets on its updater, for every release stage, with and without a base
// feed in the bundle and with and without "-feedurl" on the command line.
#include "framework/core/configuration/ApplicationConfiguration.h"
#include "framework/interface/updates/AppcastUpdateManager.h"
#include "framework/interface/updates/UpdateConfigurationRequest.h"
#include "platform/dispatch/DispatchBackend.h"
#include "tests/interface/updates/UpdateTestEnvironment.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using platform::ReleaseStage;
using platform::Value;

constexpr const char* baseFeed = "https://updates.example.com/feeds/appcast.xml?channel=mac";
constexpr const char* overrideFeed = "http://127.0.0.1:8123/test/appcast.xml";

struct FeedCase {
    const char* name;
    std::optional<ReleaseStage> stage;
    std::optional<Value> feedKey;     // the bundle's feed-URL entry
    std::vector<std::string> arguments;
    std::optional<std::string> feed;  // set on the updater; none: left to the bundle
    int stageCalls;
};

void PrintTo(const FeedCase& c, std::ostream* os) { *os << c.name; }

class FeedChoice : public ::testing::TestWithParam<FeedCase> {
protected:
    void SetUp() override { platform::dispatch::useManualBackend(); }
};

TEST_P(FeedChoice, SetsTheFeedOfTheStage) {
    const auto& c = GetParam();
    testing::TestAppBundle app{testing::appInfo(c.feedKey)};
    std::vector<std::string> commandLine{"velmora_mac_app"};
    commandLine.insert(commandLine.end(), c.arguments.begin(), c.arguments.end());
    const UpdateConfigurationRequest request(app.bundle(), commandLine, &ApplicationConfiguration::defaultFeedURLProvider);

    int stageCalls = 0;
    auto manager = AppcastUpdateManager::make(*request.fetch(),
                                              [&] {
                                                  ++stageCalls;
                                                  return c.stage;
                                              },
                                              testing::environmentFor(app));

    const auto& assigned = manager->updater()->assignedFeedUrl();
    ASSERT_EQ(assigned.has_value(), c.feed.has_value()) << (assigned ? assigned->absoluteString() : "");
    if (c.feed) {
        EXPECT_EQ(assigned->absoluteString(), *c.feed);
    }
    EXPECT_EQ(stageCalls, c.stageCalls);
}

const std::vector<std::string> withOverride{"-feedurl", overrideFeed};

INSTANTIATE_TEST_SUITE_P(
    Updates, FeedChoice,
    ::testing::Values(
        // "-feedurl" wins whatever the stage and the base feed; the stage is not asked for.
        FeedCase{"overrideBeta", ReleaseStage::beta, Value(baseFeed), withOverride, overrideFeed, 0},
        FeedCase{"overrideNoStage", std::nullopt, Value(baseFeed), withOverride, overrideFeed, 0},
        FeedCase{"overrideWithoutBase", ReleaseStage::final, std::nullopt, withOverride, overrideFeed, 0},
        FeedCase{"overrideAfterAnUnparsableOne", ReleaseStage::alpha, Value(baseFeed),
                 {"-feedurl", "not a url", "-feedurl", overrideFeed}, overrideFeed, 0},
        FeedCase{"overrideAsLastArgument", ReleaseStage::final, Value(baseFeed), {"-feedurl"}, baseFeed, 1},
        // The stage's file beside the base feed; the folder and the query stay.
        FeedCase{"alpha", ReleaseStage::alpha, Value(baseFeed), {},
                 "https://updates.example.com/feeds/alpha.1.0.0-beta.3.xml?channel=mac", 1},
        FeedCase{"beta", ReleaseStage::beta, Value(baseFeed), {},
                 "https://updates.example.com/feeds/beta.1.0.0-beta.3.xml?channel=mac", 1},
        FeedCase{"betaAtTheRoot", ReleaseStage::beta, Value("https://updates.example.com/appcast.xml"), {},
                 "https://updates.example.com/beta.1.0.0-beta.3.xml", 1},
        FeedCase{"final", ReleaseStage::final, Value(baseFeed), {}, baseFeed, 1},
        FeedCase{"noStage", std::nullopt, Value(baseFeed), {}, std::nullopt, 1},
        // Without a usable base feed nothing is set, whatever the stage.
        FeedCase{"alphaWithoutBase", ReleaseStage::alpha, std::nullopt, {}, std::nullopt, 1},
        FeedCase{"betaWithoutBase", ReleaseStage::beta, std::nullopt, {}, std::nullopt, 1},
        FeedCase{"finalWithoutBase", ReleaseStage::final, std::nullopt, {}, std::nullopt, 1},
        FeedCase{"finalWithANumberAsBase", ReleaseStage::final, Value(7), {}, std::nullopt, 1},
        FeedCase{"betaWithAnUnparsableBase", ReleaseStage::beta, Value("not a url"), {}, std::nullopt, 1}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

} // namespace
} // namespace velmora

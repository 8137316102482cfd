// The update manager over a loopback feed on the manual dispatch backend: the background check
// five seconds after it is built, the user's check, and what reaches its delegate.
#include "framework/interface/updates/AppcastUpdateManager.h"

#include "framework/interface/updates/AppcastRepository.h"
#include "framework/interface/updates/AppcastUpdateManagerFactory.h"
#include "framework/interface/updates/UpdateConfiguration.h"
#include "platform/desktop/Desktop.h"
#include "platform/dispatch/DispatchBackend.h"
#include "platform/updates/UpdateAlerts.h"
#include "tests/interface/updates/UpdateTestEnvironment.h"
#include "tests/platform/updates/AppcastServer.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using testing::appcastXml;
using Events = std::vector<std::string>;

// Turns each callback into text: "failed" with the error code, "none", or "loaded" with the item
// count of an AppcastRepository, or "?" for any other repository type.
class RecordingDelegate final : public UpdateManagerDelegate {
public:
    void updateManager(UpdateManagerProtocol&, const platform::Error& error) override {
        events.push_back("failed " + std::to_string(error.code()));
    }
    void updateManagerDidNotFindUpdate(UpdateManagerProtocol&) override { events.push_back("none"); }
    void updateManager(UpdateManagerProtocol&, const UpdateRepositoryProtocol& repository) override {
        const auto* appcast = dynamic_cast<const AppcastRepository*>(&repository);
        events.push_back(appcast ? "loaded " + std::to_string(appcast->appcast().items().size()) : "loaded ?");
    }
    Events events;
};

class AppcastUpdateManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // On the manual backend, time moves only through advance and runUntilIdle, which lets the
        // five-second delay be stepped across exactly.
        platform::dispatch::useManualBackend();
        platform::Desktop::install(platform::Desktop::makeDefault());
    }

    std::shared_ptr<AppcastUpdateManager> build() {
        // Feed on the loopback server, stage always beta, and an app bundle whose info has no feed
        // entry.
        return AppcastUpdateManager::make(UpdateConfiguration(platform::Url::parse(server.url("/appcast.xml"))),
                                          [] { return platform::ReleaseStage::beta; }, testing::environmentFor(app));
    }

    std::vector<platform::AlertRequest> alerts() const { return platform::Desktop::current()->alerts().shown(); }

    testing::AppcastServer server;
    testing::TestAppBundle app{testing::appInfo(std::nullopt)};
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(AppcastUpdateManagerTest, ChecksInTheBackgroundFiveSecondsAfterItIsBuilt) {
    server.serve("/appcast.xml", appcastXml({{"52", "1.0.0"}}));
    auto manager = build();
    manager->setDelegate(delegate);
    // At 4.5 seconds nothing has been asked yet; the next second moves time to 5.5 and past the
    // delay, and runUntilIdle lets the fetch and its callbacks finish.
    platform::dispatch::advance(4.5);
    EXPECT_TRUE(server.requested().empty());
    platform::dispatch::advance(1.0);
    platform::dispatch::runUntilIdle();
    EXPECT_EQ(server.requested().size(), 1u);
    // Build 52 in the feed is the application's own build, so the feed is loaded and then reported
    // as holding nothing newer.
    EXPECT_EQ(delegate->events, (Events{"loaded 1", "none"}));
    EXPECT_TRUE(alerts().empty()) << "a background check shows no up-to-date alert";

    platform::dispatch::advance(60);
    // Another minute brings no second request: the background check runs once per manager.
    EXPECT_EQ(server.requested().size(), 1u) << "only one background check";
}

TEST_F(AppcastUpdateManagerTest, TheScheduledCheckKeepsTheManagerAlive) {
    std::weak_ptr<AppcastUpdateManager> weak;
    {
        auto manager = build();
        weak = manager;
    }
    // The local pointer is gone, yet the pending check still holds the manager.
    EXPECT_FALSE(weak.expired());
    platform::dispatch::advance(5.0);
    platform::dispatch::runUntilIdle();
    EXPECT_EQ(server.requested().size(), 1u);
    EXPECT_TRUE(weak.expired()) << "released once the check has been started and has ended";
}

struct ForwardCase {
    const char* name;
    // With no feed, the path is never served, so the fetch fails.
    std::optional<std::string> feed;  // none: 404
    Events events;
    std::string alert;
    std::string informative;
};

// Gives gtest the case name to print instead of the raw bytes of the struct.
void PrintTo(const ForwardCase& c, std::ostream* os) { *os << c.name; }

class ManagerForwarding : public AppcastUpdateManagerTest, public ::testing::WithParamInterface<ForwardCase> {};

TEST_P(ManagerForwarding, TheUsersCheckReachesTheDelegateAndTheAlerts) {
    const auto& c = GetParam();
    if (c.feed) server.serve("/appcast.xml", *c.feed);
    auto manager = build();
    manager->setDelegate(delegate);
    // A null sender is accepted; unlike the background check, this check always ends in exactly
    // one alert, including when nothing is newer.
    manager->checkForUpdates(nullptr);
    platform::dispatch::runUntilIdle();

    EXPECT_EQ(delegate->events, c.events);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].messageText, c.alert);
    // An empty informative text means that text is not checked.
    if (!c.informative.empty()) {
        EXPECT_EQ(alerts()[0].informativeText, c.informative);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Updates, ManagerForwarding,
    ::testing::Values(
        ForwardCase{"missingFeed", std::nullopt, {"failed 1002"}, platform::UpdateAlerts::errorMessage, ""},
        ForwardCase{"malformedFeed", "<rss><channel>", {"failed 1002"}, platform::UpdateAlerts::errorMessage, ""},
        // Both texts pass through formatVersionString: a bare build number and the own short version.
        ForwardCase{"newer", appcastXml({{"53", ""}}), {"loaded 1"}, platform::UpdateAlerts::updateFoundMessage,
                    "Velmora 1.0.0 beta 4 is available; you have 1.0.0 beta 3."},
        ForwardCase{"sameVersion", appcastXml({{"52", "1.0.0"}}), {"loaded 1", "none"},
                    platform::UpdateAlerts::upToDateMessage, "Velmora 1.0.0 beta 3 is the newest version available."}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(AppcastUpdateManagerTest, WithoutADelegateResultsAreDropped) {
    server.serve("/appcast.xml", appcastXml({{"52", ""}}));
    auto manager = build();
    manager->checkForUpdates(nullptr);
    platform::dispatch::runUntilIdle();
    {
        auto gone = std::make_shared<RecordingDelegate>();
        // The delegate is held weakly: once this scope ends it is gone and the manager reports
        // none.
        manager->setDelegate(gone);
    }
    EXPECT_EQ(manager->delegate(), nullptr);
    manager->checkForUpdates(nullptr);
    platform::dispatch::runUntilIdle();
    // With no live delegate, both checks still fetch the feed and show their alert; only the
    // callbacks are dropped.
    EXPECT_EQ(server.requested().size(), 2u);
    EXPECT_EQ(alerts().size(), 2u);
}

TEST_F(AppcastUpdateManagerTest, TheFactoryBuildsForTheMainBundleWithItsStage) {
    int stageCalls = 0;
    // The stage callable returns no stage; it is still called exactly once while the manager is
    // built.
    const AppcastUpdateManagerFactory factory([&stageCalls] {
        ++stageCalls;
        return std::optional<platform::ReleaseStage>();
    });
    auto built = factory.build(UpdateConfiguration(std::nullopt));
    auto manager = std::dynamic_pointer_cast<AppcastUpdateManager>(built);
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->updater(), platform::Updater::forBundle(platform::Bundle::main()));
    // The manager is built on the main bundle's updater and sets itself as that updater's
    // delegate.
    EXPECT_EQ(manager->updater()->delegate(), manager);
    EXPECT_EQ(stageCalls, 1);
}

} // namespace
} // namespace velmora

// The updater against a loopback feed on the manual dispatch backend: what each answer of the
// feed gives the delegate and the desktop's alerts, the feeds it refuses without a request, and
// how checks of both kinds meet.
#include "platform/updates/Updater.h"

#include "platform/desktop/Desktop.h"
#include "platform/dispatch/DispatchBackend.h"
#include "platform/network/UrlErrorCode.h"
#include "platform/updates/Appcast.h"
#include "platform/updates/UpdateAlerts.h"
#include "platform/updates/UpdaterError.h"
#include "tests/platform/updates/AppcastServer.h"
#include "tests/platform/updates/TestAppBundle.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace platform {
namespace {

using velmora::testing::AppcastServer;
using velmora::testing::appcastXml;
using velmora::testing::TestAppBundle;

// Turns each callback into one line of events, such as "loaded 2" or "found 101", so a test can
// compare the whole sequence of outcomes in order. errors keeps each full Error so its domain and
// underlying error can be checked.
class RecordingDelegate final : public UpdaterDelegate {
public:
    void updaterDidAbortWithError(Updater&, const Error& error) override {
        events.push_back("error " + std::to_string(error.code()));
        errors.push_back(error);
    }
    void updaterDidFinishLoadingAppcast(Updater&, const Appcast& appcast) override {
        events.push_back("loaded " + std::to_string(appcast.items().size()));
    }
    void updaterDidFindValidUpdate(Updater&, const AppcastItem& item) override { events.push_back("found " + item.versionString); }
    void updaterDidNotFindUpdate(Updater&) override { events.push_back("none"); }
    // Returns displayer, which stays null unless a test sets one.
    std::shared_ptr<VersionDisplayer> versionDisplayerForUpdater(Updater&) override { return displayer; }

    std::vector<std::string> events;
    std::vector<Error> errors;
    std::shared_ptr<VersionDisplayer> displayer;
};

// Wraps both versions in brackets so a test can see that the alert shows the formatter's output
// for each of them.
class BracketingDisplayer final : public VersionDisplayer {
public:
    void formatVersion(std::string& installed, std::string& update) override {
        installed = "[" + installed + "]";
        update = "[" + update + "]";
    }
};

// Gives display version 1.0.0 and build 100. The feed key is set only when a feed is given, so
// info() makes a bundle with no feed at all.
Dictionary info(std::optional<std::string> feed = std::nullopt) {
    Dictionary values{{"CFBundleName", Value("Velmora")},
                      {"CFBundleShortVersionString", Value("1.0.0")},
                      {"CFBundleVersion", Value("100")}};
    if (feed) values.set(Updater::feedUrlKey, Value(*feed));
    return values;
}

class UpdaterTest : public ::testing::Test {
protected:
    // With the manual backend nothing queued runs until runUntilIdle. A fresh default desktop
    // starts each test with no recorded alerts. The disk image check always answers false, so
    // these checks are never refused for that reason.
    void SetUp() override {
        dispatch::useManualBackend();
        Desktop::install(Desktop::makeDefault());
        updater->setDelegate(delegate);
        updater->setDiskImageCheck([](const Bundle&) { return false; });
    }

    std::vector<std::string> alertMessages() const {
        std::vector<std::string> messages;
        for (const auto& alert : Desktop::current()->alerts().shown()) messages.push_back(alert.messageText);
        return messages;
    }
    // Gives an empty string when no alert has been shown.
    std::string lastInformativeText() const {
        auto shown = Desktop::current()->alerts().shown();
        return shown.empty() ? std::string() : shown.back().informativeText;
    }

    // Member order matters: server is built first so its url can go into app's info, and app is
    // built before updater, which reads the bundle.
    AppcastServer server;
    TestAppBundle app{info(server.url("/appcast.xml"))};
    std::shared_ptr<Updater> updater = Updater::make(app.bundle());
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

using Events = std::vector<std::string>;
using Messages = std::vector<std::string>;

struct FeedCase {
    const char* name;
    std::optional<std::string> body;  // none: nothing served (404)
    int status;
    // events is the expected delegate sequence, and alert is the message text of the single alert
    // expected.
    Events events;
    std::string alert;
};

void PrintTo(const FeedCase& c, std::ostream* os) { *os << c.name; }

class UpdaterFeed : public UpdaterTest, public ::testing::WithParamInterface<FeedCase> {};

// Outcomes are delivered asynchronously: nothing reaches the delegate before the queue runs.
// Afterwards exactly one request was made, one alert was shown, the check is no longer in
// progress, and every error is in the updater's domain.
TEST_P(UpdaterFeed, UserCheckReportsAndShowsTheOutcome) {
    const auto& c = GetParam();
    // When there is no body nothing is served, so the request gets the server's 404.
    if (c.body) server.serve("/appcast.xml", *c.body, c.status);
    updater->checkForUpdates(nullptr);
    EXPECT_TRUE(delegate->events.empty()) << "outcomes come on a later turn";
    dispatch::runUntilIdle();

    EXPECT_EQ(delegate->events, c.events);
    EXPECT_EQ(alertMessages(), Messages{c.alert});
    EXPECT_EQ(server.requested(), std::vector<std::string>{"/appcast.xml"});
    EXPECT_FALSE(updater->isCheckInProgress());
    for (const auto& error : delegate->errors) EXPECT_EQ(error.domain(), UpdaterError::domain);
}

// Status 500 fails even with a valid body. sameVersion and older compare against build 100, not
// against 1.0.0, so 100 is up to date and 99 is older. An empty channel loads with zero items and
// counts as no update.
INSTANTIATE_TEST_SUITE_P(
    Updates, UpdaterFeed,
    ::testing::Values(
        FeedCase{"missing", std::nullopt, 200, {"error 1002"}, UpdateAlerts::errorMessage},
        FeedCase{"serverError", appcastXml({{"101", ""}}), 500, {"error 1002"}, UpdateAlerts::errorMessage},
        FeedCase{"malformedXml", "<rss><channel><item>", 200, {"error 1002"}, UpdateAlerts::errorMessage},
        FeedCase{"notAFeed", "<html>moved</html>", 200, {"error 1002"}, UpdateAlerts::errorMessage},
        FeedCase{"newer", appcastXml({{"99", ""}, {"101", "1.0.1"}}), 200, {"loaded 2", "found 101"},
                 UpdateAlerts::updateFoundMessage},
        FeedCase{"sameVersion", appcastXml({{"100", "1.0.0"}}), 200, {"loaded 1", "none"}, UpdateAlerts::upToDateMessage},
        FeedCase{"older", appcastXml({{"99", "0.9"}}), 200, {"loaded 1", "none"}, UpdateAlerts::upToDateMessage},
        FeedCase{"emptyChannel", appcastXml({}), 200, {"loaded 0", "none"}, UpdateAlerts::upToDateMessage}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// A background check shows no alert for an error or for no update, only for a found update. Across
// the four checks the events accumulate: one error and three loads, the last of which finds 101.
TEST_F(UpdaterTest, BackgroundChecksShowOnlyAFoundUpdate) {
    updater->checkForUpdatesInBackground();  // 404
    dispatch::runUntilIdle();
    server.serve("/appcast.xml", appcastXml({{"100", ""}}));
    updater->checkForUpdatesInBackground();
    dispatch::runUntilIdle();
    EXPECT_TRUE(alertMessages().empty());

    // Versions compare with the build number "100": "1.10" is older.
    server.serve("/appcast.xml", appcastXml({{"1.10", "1.10"}}));
    updater->checkForUpdatesInBackground();
    dispatch::runUntilIdle();
    server.serve("/appcast.xml", appcastXml({{"101", "1.0.1"}}));
    updater->checkForUpdatesInBackground();
    dispatch::runUntilIdle();
    EXPECT_EQ(delegate->events, (Events{"error 1002", "loaded 1", "none", "loaded 1", "none", "loaded 1", "found 101"}));
    EXPECT_EQ(alertMessages(), Messages{UpdateAlerts::updateFoundMessage});
    // The informative text takes the update's short version 1.0.1 and the bundle's short version
    // 1.0.0, not the build numbers.
    EXPECT_EQ(lastInformativeText(), "Velmora 1.0.1 is available; you have 1.0.0.");
}

// The displayer receives the installed and update strings by reference, and whatever it leaves is
// what the alert shows. With no short version the update shows as 101.
TEST_F(UpdaterTest, TheVersionDisplayerFormatsBothShownVersions) {
    delegate->displayer = std::make_shared<BracketingDisplayer>();
    server.serve("/appcast.xml", appcastXml({{"101", ""}}));
    updater->checkForUpdates(nullptr);
    dispatch::runUntilIdle();
    EXPECT_EQ(lastInformativeText(), "Velmora [101] is available; you have [1.0.0].");

    server.serve("/appcast.xml", appcastXml({{"100", ""}}));
    updater->checkForUpdates(nullptr);
    dispatch::runUntilIdle();
    // When up to date, the text names only the installed version, still formatted.
    EXPECT_EQ(lastInformativeText(), "Velmora [1.0.0] is the newest version available.");
}

struct RefusalCase {
    const char* name;
    std::optional<std::string> feed;  // set on the updater; none: the bundle gives none either
    bool fromDiskImage;
    std::int64_t code;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class UpdaterRefusal : public UpdaterTest, public ::testing::WithParamInterface<RefusalCase> {};

// The bundle has no feed key, so only the case's set feed can give one. Each case must fail before
// any request reaches the server, with exactly one error event and the error alert.
TEST_P(UpdaterRefusal, FailsWithoutAnyRequest) {
    const auto& c = GetParam();
    TestAppBundle bare{info()};
    auto subject = Updater::make(bare.bundle());
    subject->setDelegate(delegate);
    subject->setDiskImageCheck([&c](const Bundle&) { return c.fromDiskImage; });
    if (c.feed) subject->setFeedUrl(Url::parse(*c.feed));
    subject->checkForUpdates(nullptr);
    dispatch::runUntilIdle();

    EXPECT_EQ(delegate->events, Events{"error " + std::to_string(c.code)});
    EXPECT_EQ(alertMessages(), Messages{UpdateAlerts::errorMessage});
    EXPECT_TRUE(server.requested().empty());
}

// Plain http to a host elsewhere, a file URL and a relative URL are all refused as appcast errors.
// The https feed is refused only because this case's disk image check answers true.
INSTANTIATE_TEST_SUITE_P(
    Updates, UpdaterRefusal,
    ::testing::Values(RefusalCase{"noFeed", std::nullopt, false, UpdaterError::appcastError},
                      RefusalCase{"plainHttpElsewhere", "http://updates.example.com/appcast.xml", false,
                                  UpdaterError::appcastError},
                      RefusalCase{"fileFeed", "file:///tmp/appcast.xml", false, UpdaterError::appcastError},
                      RefusalCase{"relativeFeed", "appcast.xml", false, UpdaterError::appcastError},
                      RefusalCase{"diskImage", "https://updates.example.com/appcast.xml", true,
                                  UpdaterError::runningFromDiskImage}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// The server is made and destroyed in the inner block, so its port is known but nothing listens
// there. The connection failure must come back wrapped, with the loader's error under
// NSUnderlyingErrorKey.
TEST_F(UpdaterTest, AnUnreachableFeedIsAnAppcastErrorWithTheLoadErrorBeneath) {
    int closedPort = 0;
    {
        AppcastServer gone;
        closedPort = gone.port();
    }
    updater->setFeedUrl(Url::parse("http://127.0.0.1:" + std::to_string(closedPort) + "/appcast.xml"));
    updater->checkForUpdates(nullptr);
    dispatch::runUntilIdle();
    ASSERT_EQ(delegate->errors.size(), 1u);
    const auto underlying = delegate->errors[0].userInfo().get(NSUnderlyingErrorKey).objectAs<Error>();
    ASSERT_TRUE(underlying);
    EXPECT_EQ(underlying->domain(), NSURLErrorDomain);
    EXPECT_EQ(underlying->code(), UrlErrorCode::cannotConnectToHost);
}

// The load stops at the size limit while the bytes arrive, so the underlying error is the loader's
// resourceUnavailable rather than a parse failure. The description still mentions the size.
TEST_F(UpdaterTest, AFeedLargerThanTheReaderTakesStopsLoadingAtThatSize) {
    server.serve("/appcast.xml", "<rss><channel>" + std::string(2 * Appcast::maximumSize, ' ') + "</channel></rss>");
    updater->checkForUpdates(nullptr);
    dispatch::runUntilIdle();
    ASSERT_EQ(delegate->errors.size(), 1u);
    EXPECT_NE(delegate->errors[0].description().find("too large"), std::string::npos) << delegate->errors[0].description();
    const auto underlying = delegate->errors[0].userInfo().get(NSUnderlyingErrorKey).objectAs<Error>();
    ASSERT_TRUE(underlying) << "refused by the load as the bytes came, not by the reader";
    EXPECT_EQ(underlying->code(), UrlErrorCode::resourceUnavailable);
}

// setFeedUrl overrides the bundle's feed for this updater only. A second updater for the same
// bundle reads the bundle's feed and has no assigned feed, and setting nullopt returns to the
// bundle's feed. Only /other.xml is ever requested.
TEST_F(UpdaterTest, TheSetFeedWinsAndIsNeverPersisted) {
    server.serve("/other.xml", appcastXml({{"101", ""}}));
    updater->setFeedUrl(Url::parse(server.url("/other.xml")));
    updater->checkForUpdates(nullptr);
    dispatch::runUntilIdle();

    // A new updater for the same bundle (the next launch) starts from the bundle's feed.
    auto next = Updater::make(app.bundle());
    EXPECT_EQ(next->feedUrl(), Url::parse(server.url("/appcast.xml")));
    EXPECT_FALSE(next->assignedFeedUrl());
    updater->setFeedUrl(std::nullopt);
    EXPECT_EQ(updater->feedUrl(), Url::parse(server.url("/appcast.xml")));
    EXPECT_EQ(server.requested(), std::vector<std::string>{"/other.xml"});
}

// Both checks start before the queue runs. The user check joins the background one: one request,
// one set of events, and the up-to-date alert, which a background check alone does not show.
TEST_F(UpdaterTest, AUserCheckJoinsARunningBackgroundCheck) {
    server.serve("/appcast.xml", appcastXml({{"100", ""}}));
    updater->checkForUpdatesInBackground();
    updater->checkForUpdates(nullptr);
    EXPECT_TRUE(updater->isCheckInProgress());
    dispatch::runUntilIdle();
    EXPECT_EQ(server.requested().size(), 1u);
    EXPECT_EQ(delegate->events, (Events{"loaded 1", "none"}));
    EXPECT_EQ(alertMessages(), Messages{UpdateAlerts::upToDateMessage});
}

// With an empty delegate no callback is made, yet the alert is still shown with the same text.
TEST_F(UpdaterTest, WithoutADelegateTheOutcomeIsOnlyShown) {
    updater->setDelegate({});
    server.serve("/appcast.xml", appcastXml({{"101", ""}}));
    updater->checkForUpdates(nullptr);
    dispatch::runUntilIdle();
    EXPECT_EQ(alertMessages(), Messages{UpdateAlerts::updateFoundMessage});
    EXPECT_EQ(lastInformativeText(), "Velmora 101 is available; you have 1.0.0.");
}

// forBundle gives the same updater for two Bundle objects with one path, a different updater for
// another folder, and nullptr for a null bundle.
TEST(UpdaterBundles, OneUpdaterPerBundleFolder) {
    TestAppBundle first{info()};
    TestAppBundle second{info()};
    auto updater = Updater::forBundle(first.bundle());
    EXPECT_EQ(Updater::forBundle(Bundle::withPath(first.bundle()->path())), updater);
    EXPECT_NE(Updater::forBundle(second.bundle()), updater);
    EXPECT_EQ(Updater::forBundle(nullptr), nullptr);
}

} // namespace
} // namespace platform

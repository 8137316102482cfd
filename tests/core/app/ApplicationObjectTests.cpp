/*
 * Tests the application object built over the fixture's doubles. Covered: detected slide sources
 * stored in the "sources" default and mirrored as error-handler breadcrumbs; the activation policy
 * following windows of promoting window controllers; which updater errors reach the error handler;
 * and uncaught exceptions before launch publishes the object. slideSourceDetected builds the
 * notification the presentation monitor posts, and storedSources reads back what the object
 * stored.
 */
#include "framework/core/app/ApplicationObservers.h"
#include "framework/core/app/TZWindowController.h"
#include "framework/core/app/VelmoraApp.h"
#include "framework/core/notifications/VelmoraNotificationNames.h"

#include "framework/presentation/model/PresentationDetails.h"
#include "framework/presentation/model/SlideDetails.h"
#include "framework/presentation/model/SlideSourceDetails.h"
#include "framework/presentation/model/VelmoraKeys.h"
#include "platform/appkit/RunningApplication.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Exception.h"
#include "tests/core/CoreAppFixture.h"

namespace velmora {
namespace {

using ::testing::_;
using ::testing::InSequence;
using ::testing::Return;
using ::testing::StrictMock;

// Builds a SlideSourceDetected notification; the default number 3 and notes "notes" are the values
// the breadcrumb expectations below look for.
platform::Notification slideSourceDetected(const std::string& name, const std::string& version,
                                           std::optional<platform::Url> presentationURL, bool withPresentation = true,
                                           std::int64_t number = 3, const std::string& notes = "notes") {
    auto presentation = std::make_shared<PresentationDetails>(presentationURL);
    auto sourceDetails = std::make_shared<SlideSourceDetails>(name, version);
    auto slide = std::make_shared<SlideDetails>(presentation, number, notes, nullptr);
    platform::Dictionary userInfo{{VelmoraKeys::slideDetails, platform::Value(slide)},
                                  {VelmoraKeys::slideSourceDetails, platform::Value(sourceDetails)}};
    // withPresentation false omits the presentation details key, the case the object ignores.
    if (withPresentation) userInfo.set(VelmoraKeys::presentationDetails, platform::Value(presentation));
    return {VelmoraNotificationNames::SlideSourceDetected(), nullptr, userInfo};
}

platform::Dictionary storedSources() {
    // A missing key reads as an empty dictionary, so tests can compare before any detection.
    return platform::UserDefaults::standard()->dictionaryForKey("sources").value_or(platform::Dictionary{});
}

using ApplicationObject = testing::CoreAppFixture;

TEST_F(ApplicationObject, RecordsSourcesAndLeavesBreadcrumbs) {
    auto app = VelmoraApp::make(*configuration());
    {
        // Breadcrumbs must come in this order: application name as "name version", slide number,
        // notes, then presentation URL.
        InSequence order;
        EXPECT_CALL(*errorHandler, breadcrumb("application", "name", platform::Value("Keynote 8.1")));
        EXPECT_CALL(*errorHandler, breadcrumb("slide", "number", platform::Value(3)));
        EXPECT_CALL(*errorHandler, breadcrumb("slide", "notes", platform::Value("notes")));
        EXPECT_CALL(*errorHandler,
                    breadcrumb("presentation", "url", platform::Value(*platform::Url::parse("file:///talk.key"))));
    }
    // Through the center, as the monitor posts it.
    platform::NotificationCenter::defaultCenter().post(
        slideSourceDetected("Keynote", "8.1", platform::Url::parse("file:///talk.key")));
    // Sources are stored as application name mapped to version text.
    EXPECT_EQ(storedSources(), (platform::Dictionary{{"Keynote", "8.1"}}));
}

TEST_F(ApplicationObject, SourcesReplaceVersionsAndAccumulateApplications) {
    auto app = VelmoraApp::make(*configuration());
    app->slideSourceDetected(slideSourceDetected("Keynote", "8.1", std::nullopt));
    app->slideSourceDetected(slideSourceDetected("Microsoft PowerPoint", "16.9", std::nullopt));
    // A second Keynote detection replaces 8.1 with 9.0 instead of adding an entry, giving two
    // applications in all.
    app->slideSourceDetected(slideSourceDetected("Keynote", "9.0", std::nullopt));
    EXPECT_EQ(storedSources(), (platform::Dictionary{{"Keynote", "9.0"}, {"Microsoft PowerPoint", "16.9"}}));

    std::vector<std::string> listed;
    // Each listed detail describes itself as "name version".
    for (const auto& details : app->slideSourceDetails()) listed.push_back(details->description());
    EXPECT_THAT(listed, ::testing::UnorderedElementsAre("Keynote 9.0", "Microsoft PowerPoint 16.9"));
}

TEST_F(ApplicationObject, ListsOnlyTextVersions) {
    // The entry with a number as its version is skipped when listing, so one of the two stored
    // entries appears.
    platform::UserDefaults::standard()->set("sources", platform::Dictionary{{"Keynote", "8.1"}, {"Odd", 7}});
    auto app = VelmoraApp::make(*configuration());
    auto listed = app->slideSourceDetails();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]->description(), "Keynote 8.1");
}

TEST_F(ApplicationObject, IgnoresADetectionWithoutPresentationDetails) {
    // A strict mock fails on any call, proving the ignored detection leaves no breadcrumb.
    auto strict = std::make_shared<StrictMock<testing::MockErrorHandler>>();
    auto config = configuration();
    config->setErrorHandler(strict);
    auto app = VelmoraApp::make(*config);
    app->slideSourceDetected(slideSourceDetected("Keynote", "8.1", std::nullopt, /*withPresentation*/ false));
    EXPECT_TRUE(storedSources().empty());
    // Checked here by hand, since the fixture's TearDown only verifies its own doubles.
    verifyAndLeak(strict.get());
}

TEST_F(ApplicationObject, LeavesAnEmptyPresentationURLWithoutAFile) {
    auto app = VelmoraApp::make(*configuration());
    // Other breadcrumbs are allowed; the one required is the presentation URL as an empty value
    // when the URL is none.
    EXPECT_CALL(*errorHandler, breadcrumb(_, _, _)).Times(::testing::AnyNumber());
    EXPECT_CALL(*errorHandler, breadcrumb("presentation", "url", platform::Value()));
    app->slideSourceDetected(slideSourceDetected("Keynote", "8.1", std::nullopt));
}

// --- Dock icon --------------------------------------------------------------------------------

class NonPromotingController final : public TZWindowController {
public:
    using TZWindowController::TZWindowController;
    // A promoting-window controller that opts out of posting its notification.
    bool shouldPostNotification() const override { return false; }
};

std::shared_ptr<platform::Window> makeWindow() {
    // A titled window at (100, 100), 300 by 200.
    return std::make_shared<platform::Window>(platform::Rect{{100, 100}, {300, 200}}, platform::Window::titledStyle);
}

platform::ApplicationActivationPolicy policy() { return platform::Application::shared()->activationPolicy(); }

TEST_F(ApplicationObject, DockIconFollowsPromotingWindows) {
    auto app = VelmoraApp::make(*configuration());
    // Starts with no dock icon so a promotion shows as a policy change.
    platform::Application::shared()->setActivationPolicy(platform::ApplicationActivationPolicy::accessory);

    auto about = std::make_shared<TZWindowController>(makeWindow());
    about->showWindow(nullptr);
    // The manual dispatch backend runs queued main-queue work only here, which is when the policy
    // change lands.
    platform::dispatch::runUntilIdle();
    EXPECT_EQ(policy(), platform::ApplicationActivationPolicy::regular);

    // A second promoting window keeps the icon while the first closes.
    auto second = std::make_shared<TZWindowController>(makeWindow());
    // Shown before the first closes, so one promoting window stays open throughout.
    second->showWindow(nullptr);
    about->close();
    platform::dispatch::runUntilIdle();
    EXPECT_EQ(policy(), platform::ApplicationActivationPolicy::regular);

    second->close();
    platform::dispatch::runUntilIdle();
    // With the last promoting window closed, the policy returns to accessory.
    EXPECT_EQ(policy(), platform::ApplicationActivationPolicy::accessory);
}

TEST_F(ApplicationObject, OtherWindowsNeverShowTheDockIcon) {
    auto app = VelmoraApp::make(*configuration());
    platform::Application::shared()->setActivationPolicy(platform::ApplicationActivationPolicy::accessory);

    // A plain window controller, not a TZWindowController.
    auto plain = std::make_shared<platform::WindowController>(makeWindow());
    plain->showWindow(nullptr);
    auto silent = std::make_shared<NonPromotingController>(makeWindow());
    silent->showWindow(nullptr);
    // Whatever announces a promoting window, these two do not count.
    platform::NotificationCenter::defaultCenter().post(TZWindowController::willShowNotification);
    platform::dispatch::runUntilIdle();
    EXPECT_EQ(policy(), platform::ApplicationActivationPolicy::accessory);
}

// --- Update failures --------------------------------------------------------------------------

struct UpdateFailureCase {
    const char* name;
    bool noErrorCheckUpdate;
    std::int64_t code;
    std::optional<bool> connected;  // none: no connection manager
    // Whether track must be called once (true) or never (false).
    bool reported;
};

// Names the case in failure output instead of its bytes.
void PrintTo(const UpdateFailureCase& c, std::ostream* os) { *os << c.name; }

class UpdateFailureFilter : public testing::CoreAppFixture,
                            public ::testing::WithParamInterface<UpdateFailureCase> {};

TEST_P(UpdateFailureFilter, ReportsOnlyRealFailures) {
    const auto& c = GetParam();
    auto config = configuration();
    config->setNoErrorCheckUpdate(c.noErrorCheckUpdate);
    // A set value fixes what the mock reports for network state; none removes the connection
    // manager from the configuration.
    if (c.connected)
        ON_CALL(*connectionManager, isConnectedToNetwork()).WillByDefault(Return(*c.connected));
    else
        config->setConnectionManager(nullptr);
    auto app = VelmoraApp::make(*config);

    // Expects track with an error and no extra dictionary, exactly once or not at all.
    EXPECT_CALL(*errorHandler, track(::testing::Matcher<const platform::Error&>(_), std::optional<platform::Dictionary>()))
        .Times(c.reported ? 1 : 0);
    // Only the code varies between cases; the domain is fixed.
    app->reportUpdateFailure(platform::Error("SUSparkleErrorDomain", c.code));
}

// From these cases: code 1003 is never reported; 1002 is reported when connected or with no
// manager to ask; 1001 is reported even offline; and noErrorCheckUpdate true suppresses 1001 while
// connected.
INSTANTIATE_TEST_SUITE_P(
    Updates, UpdateFailureFilter,
    ::testing::Values(UpdateFailureCase{"diskImage", false, 1003, true, false},
                      UpdateFailureCase{"diskImageOffline", false, 1003, false, false},
                      UpdateFailureCase{"appcastOffline", false, 1002, false, false},
                      UpdateFailureCase{"appcastOnline", false, 1002, true, true},
                      UpdateFailureCase{"appcastWithoutManager", false, 1002, std::nullopt, true},
                      UpdateFailureCase{"otherOffline", false, 1001, false, true},
                      UpdateFailureCase{"switchedOff", true, 1001, true, false}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// --- Uncaught exceptions ------------------------------------------------------------------------

TEST_F(ApplicationObject, UncaughtExceptionsWaitForThePublishedObject) {
    // VelmoraApp::make does not publish the shared object, so the handler installed earlier has no
    // object to report to, and the strict mock proves no call reaches the error handler.
    auto strict = std::make_shared<StrictMock<testing::MockErrorHandler>>();
    auto config = configuration();
    config->setErrorHandler(strict);
    auto app = VelmoraApp::make(*config);
    auto handler = platform::uncaughtExceptionHandler();
    // A handler is installed at this point even though nothing is published.
    ASSERT_TRUE(handler);
    handler(platform::Exception("NSGenericException", "boom"));
    verifyAndLeak(strict.get());
}

} // namespace
} // namespace velmora

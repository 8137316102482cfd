/*
 * Checks the two error handlers. ErrorHandler spreads reports over an error tracker, a crash
 * reporter and an analytics service, all mocks here. Building it starts the tracker and registers
 * kits. Errors go to the tracker and the reporter, events to tracker breadcrumbs and analytics,
 * and exceptions to the tracker alone. Breadcrumbs become custom keys and tab attributes, and
 * unchanged values are skipped. LoggerErrorHandler writes to the logger of a launched application,
 * prefixing its latest breadcrumbs, and to standard error when none is launched.
 */
#include "framework/core/errors/ErrorHandler.h"
#include "framework/core/errors/LoggerErrorHandler.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/Exception.h"
#include "tests/core/CoreAppFixture.h"
#include "tests/support/MockReportingServices.h"

namespace velmora {
namespace {

using ::testing::_;
using ::testing::Eq;
using ::testing::IsNull;
using ::testing::NiceMock;
using ::testing::NotNull;
using ::testing::Optional;
using ::testing::Return;
using ::testing::SaveArg;

// NiceMock lets the uninteresting calls made while building and reporting pass without warnings,
// so each test sets only the expectations it checks.
class ErrorHandlerOverServices : public ::testing::Test {
protected:
    // Each call builds a new handler over the same three mocks, so the start-up calls happen again
    // on every make().
    ErrorHandler make() { return ErrorHandler(crashReporter, analytics, errorTracker); }

    std::shared_ptr<NiceMock<testing::MockCrashReporter>> crashReporter =
        std::make_shared<NiceMock<testing::MockCrashReporter>>();
    std::shared_ptr<NiceMock<testing::MockAnalytics>> analytics = std::make_shared<NiceMock<testing::MockAnalytics>>();
    std::shared_ptr<NiceMock<testing::MockErrorTracker>> errorTracker =
        std::make_shared<NiceMock<testing::MockErrorTracker>>();
    const platform::Error error{"com.velmora.app", 101};
};

// InSequence requires the tracker to start with its API key before the crash reporter receives its
// kit list. The saved list is inspected afterwards.
TEST_F(ErrorHandlerOverServices, StartsTheServicesWhenBuilt) {
    std::vector<std::shared_ptr<platform::ReportingKit>> kits;
    {
        ::testing::InSequence order;
        EXPECT_CALL(*errorTracker, start(ErrorHandler::errorTrackerAPIKey()));
        EXPECT_CALL(*crashReporter, with(_)).WillOnce(SaveArg<0>(&kits));
    }
    make();
    ASSERT_EQ(kits.size(), 2u);
    // The crash reporter kit is the platform's own, not the instance passed in.
    EXPECT_EQ(kits[0], platform::CrashReporter::kit());
    EXPECT_EQ(kits[1], analytics);
}

TEST_F(ErrorHandlerOverServices, ErrorWithoutMetadataGoesToTrackerAndReporterAsIs) {
    auto handler = make();
    // Without metadata the tracker gets a null report block and the reporter gets nullopt, so
    // neither alters the report.
    EXPECT_CALL(*errorTracker, notify(::testing::Matcher<const platform::Error&>(_), IsNull()));
    EXPECT_CALL(*crashReporter, recordError(_, Eq(std::nullopt)));
    handler.track(error);
}

// Running the saved block on a report overwrites its matching metadata keys with the tracked ones
// and keeps the rest. request goes from old to x, while slide stays.
TEST_F(ErrorHandlerOverServices, MetadataLandsAtTheTopOfTheReport) {
    auto handler = make();
    platform::ErrorTracker::ReportBlock block;
    const platform::Dictionary metaData{{"request", "x"}};
    EXPECT_CALL(*errorTracker, notify(::testing::Matcher<const platform::Error&>(_), NotNull()))
        .WillOnce(SaveArg<1>(&block));
    EXPECT_CALL(*crashReporter, recordError(_, Optional(metaData)));
    handler.track(error, metaData);

    platform::ErrorTrackerReport report("c", "m",
                                        platform::Dictionary{{"request", "old"}, {"slide", platform::Dictionary{}}});
    block(report);
    EXPECT_EQ(report.metaData(), (platform::Dictionary{{"request", "x"}, {"slide", platform::Dictionary{}}}));
}

TEST_F(ErrorHandlerOverServices, NoMetadataMeansNoBlock) {
    // The block factory gives an empty block for missing metadata, which matches the null block
    // the tracker received above.
    EXPECT_FALSE(ErrorHandler::errorTrackerNotifyBlock(std::nullopt));
}

// For the crash reporter, tab and name are joined with a dot. The tracker gets the value as text.
// A null value reaches both as nullopt. Calling the base start rather than the mock actually
// switches tracking on.
TEST_F(ErrorHandlerOverServices, BreadcrumbsBecomeCustomKeysAndTabAttributes) {
    auto handler = make();
    errorTracker->platform::ErrorTracker::start("0123456789abcdef0123456789abcdef");  // tracking on
    EXPECT_CALL(*crashReporter, setObjectValue(Optional(platform::Value(4)), "slide.number"));
    EXPECT_CALL(*errorTracker, addAttribute("number", Optional(std::string("4")), "slide"));
    handler.breadcrumb("slide", "number", 4);

    EXPECT_CALL(*crashReporter, setObjectValue(Eq(std::nullopt), "presentation.url"));
    EXPECT_CALL(*errorTracker, addAttribute("url", Eq(std::nullopt), "presentation"));
    handler.breadcrumb("presentation", "url", platform::Value());
}

// Breadcrumbs are left on every monitor tick, mostly unchanged and with the whole notes: without
// tracking nothing renders them as text, and an unchanged value is not handed over again.
TEST_F(ErrorHandlerOverServices, UnchangedBreadcrumbsAndTrackingOffCostNothing) {
    // Forwarding setObjectValue to the base implementation makes the reporter store the keys, so
    // customKeys() can be read back at the end.
    auto handler = make();
    crashReporter->platform::CrashReporter::with({crashReporter});
    ON_CALL(*crashReporter, setObjectValue(_, _))
        .WillByDefault([this](const std::optional<platform::Value>& value, const std::string& key) {
            crashReporter->platform::CrashReporter::setObjectValue(value, key);
        });
    // 1 << 20 = 1048576 characters of notes, sent on ten ticks, must reach the reporter exactly
    // once. With tracking not started, addAttribute is not called at all.
    const std::string notes(1 << 20, 'n');
    EXPECT_CALL(*errorTracker, addAttribute(_, _, _)).Times(0);
    EXPECT_CALL(*crashReporter, setObjectValue(Optional(platform::Value(notes)), "slide.notes")).Times(1);
    EXPECT_CALL(*crashReporter, setObjectValue(Eq(std::nullopt), "presentation.url")).Times(1);
    for (int tick = 0; tick < 10; ++tick) {
        handler.breadcrumb("slide", "notes", platform::Value(notes));
        handler.breadcrumb("presentation", "url", platform::Value());
    }
    ::testing::Mock::VerifyAndClearExpectations(crashReporter.get());

    // After the expectations are cleared, a changed value is handed over again and stored.
    EXPECT_CALL(*crashReporter, setObjectValue(Optional(platform::Value("next")), "slide.notes"));
    handler.breadcrumb("slide", "notes", platform::Value("next"));
    EXPECT_EQ(crashReporter->customKeys().get("slide.notes"), platform::Value("next"));
}

// An event becomes a tracker breadcrumb, via a fill block, and a custom analytics event. The block
// renames the breadcrumb and sets its type to manual. Without attributes it leaves the metadata as
// it was.
TEST_F(ErrorHandlerOverServices, EventsBecomeManualBreadcrumbsAndAnalyticsEvents) {
    auto handler = make();
    platform::ErrorTracker::BreadcrumbBlock fill;
    EXPECT_CALL(*errorTracker, leaveBreadcrumb(_)).WillOnce(SaveArg<0>(&fill));
    EXPECT_CALL(*analytics, logCustomEvent("open", Eq(std::nullopt)));
    handler.track(std::string("open"), std::nullopt);

    platform::ErrorTrackerBreadcrumb breadcrumb{"before", platform::BreadcrumbType::user, platform::Dictionary{}};
    fill(breadcrumb);
    EXPECT_EQ(breadcrumb.name, "open");
    EXPECT_EQ(breadcrumb.type, platform::BreadcrumbType::manual);
    EXPECT_EQ(breadcrumb.metadata, platform::Dictionary{});  // no attributes: left alone
}

// Exceptions reach the tracker only; the crash reporter and analytics get no call.
TEST_F(ErrorHandlerOverServices, ExceptionsGoToTheTrackerOnly) {
    auto handler = make();
    EXPECT_CALL(*errorTracker, notify(::testing::Matcher<const platform::Exception&>(_)));
    EXPECT_CALL(*crashReporter, recordError(_, _)).Times(0);
    EXPECT_CALL(*analytics, logCustomEvent(_, _)).Times(0);
    handler.track(platform::Exception("NSRangeException", "out of range"));
}

// --- Reports into the log -----------------------------------------------------------------------

class LoggerErrorHandlerInApp : public testing::CoreAppFixture {
protected:
    // The launch gives the handler an application whose logger, the fixture's fake, receives the
    // records that reports() reads.
    void SetUp() override {
        CoreAppFixture::SetUp();
        VelmoraApp::launch({}, configuration());
    }
    // The handler's own records, without what the launch logged.
    std::vector<testing::FakeLogger::Record> reports() {
        auto records = logger->records();
        std::erase_if(records, [](const auto& record) { return record.sender != "LoggerErrorHandler"; });
        return records;
    }
};

// Breadcrumbs are keyed as tab.name, and a repeated key keeps its last value. The error record is
// the breadcrumb dictionary in its description format, a colon, then the error's description, at
// error level. A null value prints as nil.
TEST_F(LoggerErrorHandlerInApp, ErrorRecordsShowTheLatestBreadcrumbs) {
    LoggerErrorHandler handler;
    handler.breadcrumb("slide", "number", 4);
    handler.breadcrumb("slide", "number", 5);
    handler.breadcrumb("presentation", "url", platform::Value());
    EXPECT_EQ(handler.breadcrumbs(), (platform::Dictionary{{"slide.number", 5}, {"presentation.url", nullptr}}));

    handler.track(platform::Error("com.velmora.app", 201));
    auto records = reports();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, LogLevel::error);
    EXPECT_EQ(records[0].sender, "LoggerErrorHandler");
    EXPECT_EQ(records[0].message, "{slide.number = 5; presentation.url = nil;}: " +
                                      platform::Error("com.velmora.app", 201).description());
}

// Events log at info as the name, a colon and the metadata: nil when absent, Optional(...) when
// given. Exceptions log their reason at error level.
TEST_F(LoggerErrorHandlerInApp, EventsAndExceptions) {
    LoggerErrorHandler handler;
    handler.track(std::string("open"), std::nullopt);
    handler.track(std::string("sent"), platform::Dictionary{{"mode", "crash"}});
    handler.track(platform::Exception("NSGenericException", "boom"));
    auto records = reports();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].level, LogLevel::info);
    EXPECT_EQ(records[0].message, "open: nil");
    EXPECT_EQ(records[1].message, "sent: Optional({mode = crash;})");
    EXPECT_EQ(records[2].level, LogLevel::error);
    EXPECT_EQ(records[2].message, "boom");
}

// Neither the Authorization value nor the credentials in the url's user part may appear in the
// record.
TEST_F(LoggerErrorHandlerInApp, CredentialsInAnErrorStayOutOfTheLog) {
    LoggerErrorHandler handler;
    handler.track(platform::Error("com.velmora.app", 102,
                                  platform::Dictionary{{"Authorization", "Basic c2VjcmV0Olg="},
                                                       {"url", "https://key:X@velmora.freshdesk.com/api"}}));
    auto records = reports();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_THAT(records[0].message, ::testing::Not(::testing::HasSubstr("c2VjcmV0")));
    EXPECT_THAT(records[0].message, ::testing::Not(::testing::HasSubstr("key:X")));
}

// With no launched application the record goes to standard error, in the same sender, colon, tab
// layout the logger uses.
TEST(LoggerErrorHandlerAlone, WritesToTheConsoleWithoutAnApplication) {
    LoggerErrorHandler handler;
    handler.breadcrumb("slide", "number", 2);
    ::testing::internal::CaptureStderr();
    handler.track(platform::Error("com.velmora.app", 201));
    const auto output = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(output, ::testing::HasSubstr("LoggerErrorHandler:\t{slide.number = 2;}: Error Domain=com.velmora.app"));
}

} // namespace
} // namespace velmora

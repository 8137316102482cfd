/*
 * Tests the error tracker against a report spool: which API keys it accepts, how the first start
 * decides whether the tracker is on, and what it writes as error and exception records. It also
 * checks how breadcrumbs and attribute tabs ride along with the next report, how long texts are
 * cut, and whether blocks may call back into the tracker across threads. Each test gets a fresh
 * temporary directory, a spool file inside it, and a tracker writing to that spool. The records
 * helper rereads the whole file and keeps only lines whose service is errorTracker with the asked
 * type.
 */
#include "platform/services/ErrorTracker.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/Exception.h"
#include "platform/services/Analytics.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/ReportSpool.h"
#include "tests/platform/services/SpoolTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace platform {
namespace {

using nlohmann::json;
using testing_support::readRecords;
using testing_support::recordsOf;
using testing_support::TemporaryDirectory;

// Thirty-two characters of mixed-case hex, so it passes isValidApiKey. Its lowercase form and its
// two 16-character halves are searched for later to prove that no part of it is ever written.
const std::string validKey = "0123456789abcdefABCDEF0123456789";

class ErrorTrackerTest : public testing::Test {
protected:
    TemporaryDirectory directory;
    // The spool file lives inside the per-test temporary directory, so every test starts from an
    // empty file; other services given this same spool append to the same file.
    std::shared_ptr<ReportSpool> spool = std::make_shared<ReportSpool>(directory.path() + "/reports/9-1.jsonl");
    std::shared_ptr<ErrorTracker> tracker = std::make_shared<ErrorTracker>(spool);

    // Reads the file again on each call, so the result includes every record written so far, the
    // start line among them.
    std::vector<json> records(const std::string& type) const {
        return recordsOf(readRecords(spool->path()), "errorTracker", type);
    }
};

struct KeyCase {
    std::string key;
    bool valid;
};

// Lets gtest print a case as the quoted key, so a leading space or trailing newline shows up in
// the test name and failure output.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << '"' << c.key << '"'; }

class ApiKeyCheck : public testing::TestWithParam<KeyCase> {};

TEST_P(ApiKeyCheck, AcceptsExactlyThirtyTwoHexCharacters) {
    EXPECT_EQ(ErrorTracker::isValidApiKey(GetParam().key), GetParam().valid) << GetParam().key;
}

// Only exact length 32 with every character in 0-9, a-f or A-F passes: 31 and 33 characters fail,
// as do a 'g', a leading space, a trailing newline and an embedded NUL. The NUL case passes length
// 32 explicitly, because a plain literal would stop at the NUL.
INSTANTIATE_TEST_SUITE_P(Keys, ApiKeyCheck,
                         testing::Values(KeyCase{"", false}, KeyCase{validKey, true},
                                         KeyCase{"0123456789abcdef0123456789abcdef", true},
                                         KeyCase{"0123456789ABCDEF0123456789ABCDEF", true},
                                         KeyCase{validKey.substr(1), false}, KeyCase{validKey + "0", false},
                                         KeyCase{"0123456789abcdeg0123456789abcdef", false},
                                         KeyCase{" 123456789abcdef0123456789abcdef", false},
                                         KeyCase{"0123456789abcdef0123456789abcde\n", false},
                                         KeyCase{std::string("0123456789abcdef0123456789abcde\0", 32), false}));

TEST_F(ErrorTrackerTest, InvalidKeyTurnsTheTrackerOffWhileTheCrashReporterStillRecords) {
    auto reporter = std::make_shared<CrashReporter>(spool);
    auto analytics = std::make_shared<Analytics>(spool);
    reporter->with({reporter, analytics});

    const std::string badKey = "not-a-key-5f3a9c0e1b7d2468ace0";
    // Both start calls are captured, so the count of one newline proves that the failed start
    // prints a single line and the later valid start prints nothing.
    testing::internal::CaptureStderr();
    tracker->start(badKey);
    tracker->start(validKey);  // too late: the first start decides
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(said.find(badKey), std::string::npos);
    // A fragment of the bad key is checked too, so echoing even part of it would fail.
    EXPECT_EQ(said.find("5f3a9c0e"), std::string::npos);
    EXPECT_FALSE(tracker->isOn());

    // With the tracker off, each of these calls must leave no trace, while the crash reporter and
    // analytics on the same spool still write one record each.
    tracker->notify(Error("com.velmora.app", 101));
    tracker->notify(Exception("NSGenericException", "boom"));
    tracker->leaveBreadcrumb([](ErrorTrackerBreadcrumb& crumb) { crumb.name = "open"; });
    tracker->addAttribute("number", "4", "slide");
    reporter->recordError(Error("com.velmora.app", 101));
    analytics->logCustomEvent("open");

    auto all = readRecords(spool->path());
    // No errorTracker record at all, not even a start line, follows an invalid key.
    EXPECT_TRUE(std::none_of(all.begin(), all.end(), [](const json& r) { return r["service"] == "errorTracker"; }));
    EXPECT_EQ(recordsOf(all, "crashReporter", "error").size(), 1u);
    EXPECT_EQ(recordsOf(all, "analytics", "event").size(), 1u);
    EXPECT_TRUE(tracker->metaData().empty());
}

// An empty key gets its own message containing "no API key", still on a single line, and leaves
// the tracker off.
TEST_F(ErrorTrackerTest, EmptyKeySaysSoOnce) {
    testing::internal::CaptureStderr();
    tracker->start("");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("no API key"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);
    EXPECT_FALSE(tracker->isOn());
}

TEST_F(ErrorTrackerTest, TheKeyIsNeverWrittenAnywhere) {
    testing::internal::CaptureStderr();
    tracker->start(validKey);
    // Exercises every path that can write: an error whose block adds metadata, an exception, a
    // breadcrumb with metadata and an attribute.
    tracker->notify(Error("com.velmora.app", 102, {{"statusCode", 500}}),
                    [](ErrorTrackerReport& report) {
                        Dictionary metaData = report.metaData();
                        metaData.set("url", "https://api.velmora.com/tickets");
                        report.setMetaData(metaData);
                    });
    tracker->notify(Exception("NSGenericException", "boom"));
    tracker->leaveBreadcrumb([](ErrorTrackerBreadcrumb& crumb) {
        crumb.name = "open";
        crumb.metadata = Dictionary{{"mode", "feedback"}};
    });
    tracker->addAttribute("name", "Keynote 13.1", "application");
    const std::string said = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(tracker->isOn());
    const std::string text = testing_support::readText(spool->path());
    // Without this, the absence checks below would pass trivially on an empty file.
    ASSERT_FALSE(text.empty());
    // The lowered copy catches the key written in any letter case, and the halves catch a key that
    // is split or partly written.
    std::string lowered = text;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), ::tolower);
    for (const std::string& needle : {validKey, std::string("0123456789abcdefabcdef0123456789"),
                                      validKey.substr(0, 16), validKey.substr(16)}) {
        EXPECT_EQ(text.find(needle), std::string::npos) << needle;
        EXPECT_EQ(lowered.find(needle), std::string::npos) << needle;
        EXPECT_EQ(said.find(needle), std::string::npos) << needle;
    }
}

TEST_F(ErrorTrackerTest, NotifyBlockAmendsTheReportMetadataAtTopLevel) {
    tracker->start(validKey);
    tracker->addAttribute("number", "4", "slide");

    Dictionary seenBefore;
    tracker->notify(Error("com.velmora.app", 102,
                          {{NSLocalizedDescriptionKey, "There was an error in the response returned from the request."}}),
                    [&](ErrorTrackerReport& report) {
                        // Captured before any change: attribute tabs appear as nested
                        // dictionaries, here slide -> {number: "4"}.
                        seenBefore = report.metaData();
                        EXPECT_EQ(report.errorClass(), "com.velmora.app");
                        // Merged the way the application merges its metadata: read, set, put back.
                        for (const auto& [key, value] : Dictionary{{"request", "x"}, {"slide", "replaced"}}) {
                            // Each pass reads the report's current metadata again, so the second
                            // set keeps the first; setting "slide" replaces the whole tab with the
                            // string "replaced".
                            Dictionary metaData = report.metaData();
                            metaData.set(key, value);
                            report.setMetaData(metaData);
                        }
                    });
    // A second report with no block shows the tracker's own tabs were left untouched.
    tracker->notify(Error("com.velmora.app", 0));

    EXPECT_EQ(seenBefore.get("slide"), Value(Dictionary{{"number", "4"}}));
    auto errors = records("error");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0]["errorClass"], "com.velmora.app");
    // The message is taken from the userInfo entry under NSLocalizedDescriptionKey.
    EXPECT_EQ(errors[0]["message"], "There was an error in the response returned from the request.");
    EXPECT_EQ(errors[0]["code"], 102);
    EXPECT_EQ(errors[0]["metaData"], json({{"slide", "replaced"}, {"request", "x"}}));
    // The block changed that report only; the tabs stay for the next one.
    EXPECT_EQ(errors[1]["metaData"], json({{"slide", {{"number", "4"}}}}));
    EXPECT_EQ(errors[1]["code"], 0);
}

TEST_F(ErrorTrackerTest, NotifiesExceptions) {
    tracker->start(validKey);
    // Exceptions go out as type "exception" and carry their userInfo, but unlike errors they have
    // no code field.
    tracker->notify(Exception("NSInvalidArgumentException", "bad slide", {{"index", 2}}));
    auto exceptions = records("exception");
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_EQ(exceptions[0]["errorClass"], "NSInvalidArgumentException");
    EXPECT_EQ(exceptions[0]["message"], "bad slide");
    EXPECT_EQ(exceptions[0]["userInfo"], json({{"index", 2}}));
    EXPECT_FALSE(exceptions[0].contains("code"));
}

TEST_F(ErrorTrackerTest, BreadcrumbsGoWithTheNextReportAsTheBlockSetsThem) {
    tracker->start(validKey);
    tracker->leaveBreadcrumb([](ErrorTrackerBreadcrumb& crumb) {
        crumb.name = "sent";
        crumb.type = BreadcrumbType::manual;
        crumb.metadata = Dictionary{{"mode", "crash"}, {"attempt", 2}};
    });
    tracker->leaveBreadcrumb([](ErrorTrackerBreadcrumb& crumb) { crumb.name = "open"; });
    tracker->leaveBreadcrumb([](ErrorTrackerBreadcrumb& crumb) {
        crumb.name = "opened";
        crumb.type = BreadcrumbType::navigation;
    });
    // Kept in memory: nothing is written until a report is.
    EXPECT_EQ(readRecords(spool->path()).size(), 1u);  // the start line
    tracker->notify(Exception("NSGenericException", "boom"));

    auto crumbs = records("exception").at(0)["breadcrumbs"];
    ASSERT_EQ(crumbs.size(), 3u);
    EXPECT_EQ(crumbs[0]["name"], "sent");
    EXPECT_EQ(crumbs[0]["breadcrumbType"], "manual");
    EXPECT_EQ(crumbs[0]["metadata"], json({{"mode", "crash"}, {"attempt", 2}}));
    // nlohmann::json objects compare without regard to key order, so the raw text is searched to
    // prove the metadata keeps its insertion order, mode before attempt.
    EXPECT_NE(testing_support::readText(spool->path()).find(R"("metadata":{"mode":"crash","attempt":2})"),
              std::string::npos);
    EXPECT_EQ(crumbs[1]["name"], "open");
    EXPECT_EQ(crumbs[1]["breadcrumbType"], "manual");  // the default
    // A block that sets no metadata leaves the key out of the record entirely.
    EXPECT_FALSE(crumbs[1].contains("metadata"));
    EXPECT_EQ(crumbs[2]["breadcrumbType"], "navigation");
    // The type left unset on the "open" crumb reads as manual because manual is the enum's zero
    // value.
    EXPECT_EQ(static_cast<int>(BreadcrumbType::manual), 0);
}

TEST_F(ErrorTrackerTest, BreadcrumbRingKeepsTheLatest) {
    tracker->start(validKey);
    // Five past capacity: with capacity N, names 0 to N+4 are left, the first five are dropped,
    // and 5 through N+4 remain.
    const std::size_t left = ErrorTracker::breadcrumbCapacity + 5;
    for (std::size_t i = 0; i < left; ++i)
        tracker->leaveBreadcrumb([i](ErrorTrackerBreadcrumb& crumb) { crumb.name = std::to_string(i); });
    auto kept = tracker->breadcrumbs();
    ASSERT_EQ(kept.size(), ErrorTracker::breadcrumbCapacity);
    EXPECT_EQ(kept.front().name, "5");
    EXPECT_EQ(kept.back().name, std::to_string(left - 1));
}

TEST_F(ErrorTrackerTest, AttributesFillTabsAndNoValueRemovesOne) {
    tracker->start(validKey);
    tracker->addAttribute("number", "4", "slide");
    tracker->addAttribute("notes", "Ask the audience", "slide");
    // A missing value removes that key from its tab, and the tab stays as long as another key is
    // left in it.
    tracker->addAttribute("number", std::nullopt, "slide");
    tracker->addAttribute("notes", "Ask the audience", "slide");  // unchanged
    // Removing from a tab that does not exist creates no empty "presentation" tab.
    tracker->addAttribute("url", std::nullopt, "presentation");  // nothing to remove

    EXPECT_EQ(tracker->metaData(), (Dictionary{{"slide", Dictionary{{"notes", "Ask the audience"}}}}));
    // Attributes are kept in memory only; they write no records of their own.
    EXPECT_TRUE(records("attribute").empty());
    tracker->notify(Error("d", 1));
    EXPECT_EQ(records("error").at(0)["metaData"], json({{"slide", {{"notes", "Ask the audience"}}}}));
}

TEST_F(ErrorTrackerTest, LongTextsAreCutInReports) {
    tracker->start(validKey);
    // One MiB of text in an attribute, a breadcrumb's metadata and the error's userInfo; each is
    // cut in its own way: a byte count, a truncated flag, and a prefix of reportTextLimit
    // characters.
    const std::string notes(1 << 20, 'n');
    tracker->addAttribute("notes", notes, "slide");
    tracker->leaveBreadcrumb([&](ErrorTrackerBreadcrumb& crumb) {
        crumb.name = "read";
        crumb.metadata = Dictionary{{"notes", notes}};
    });
    tracker->notify(Error("d", 1, {{"body", notes}}));
    auto error = records("error").at(0);
    EXPECT_EQ(error["metaData"]["slide"]["notes"]["bytes"], notes.size());
    EXPECT_EQ(error["userInfo"]["body"]["truncated"], true);
    EXPECT_EQ(error["breadcrumbs"][0]["metadata"]["notes"]["prefix"], notes.substr(0, ErrorTracker::reportTextLimit));
    // The whole file stays under 16 KiB, so none of the three copies was written in full.
    EXPECT_LT(testing_support::readText(spool->path()).size(), 16 * 1024u);
}

TEST_F(ErrorTrackerTest, BlocksMayCallBackIntoTheTracker) {
    tracker->start(validKey);
    // Blocks run with no lock held: calling the tracker from inside one must not deadlock.
    tracker->notify(Error("d", 1), [&](ErrorTrackerReport&) { tracker->addAttribute("inner", "yes", "block"); });
    tracker->leaveBreadcrumb([&](ErrorTrackerBreadcrumb& crumb) {
        crumb.name = "outer";
        tracker->leaveBreadcrumb([](ErrorTrackerBreadcrumb& inner) { inner.name = "inner"; });
    });
    // Both the outer crumb and the one left from inside its block are kept.
    EXPECT_EQ(tracker->breadcrumbs().size(), 2u);
    EXPECT_EQ(tracker->metaData().get("block"), Value(Dictionary{{"inner", "yes"}}));
}

TEST_F(ErrorTrackerTest, ReportsFromSeveralThreads) {
    tracker->start(validKey);
    std::vector<std::thread> threads;
    // Four threads of 50 iterations each give 200 error records.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < 50; ++i) {
                tracker->addAttribute("i", std::to_string(i), "thread" + std::to_string(t));
                // The block puts an integer i into that report's metadata only; the tracker's tab
                // keeps the string set by addAttribute.
                tracker->notify(Error("thread", t), [i](ErrorTrackerReport& report) {
                    Dictionary metaData = report.metaData();
                    metaData.set("i", i);
                    report.setMetaData(metaData);
                });
                tracker->leaveBreadcrumb([i](ErrorTrackerBreadcrumb& crumb) { crumb.name = std::to_string(i); });
            }
        });
    for (auto& thread : threads) thread.join();
    auto errors = records("error");
    EXPECT_EQ(errors.size(), 200u);
    // Only thread t writes tab "thread" + t, so its last value is the string "49" whatever the
    // interleaving.
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(tracker->metaData().get("thread" + std::to_string(t)), Value(Dictionary{{"i", "49"}}));
}

} // namespace
} // namespace platform

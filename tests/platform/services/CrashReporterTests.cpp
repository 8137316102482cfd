#include "platform/services/CrashReporter.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/Exception.h"
#include "platform/services/Analytics.h"
#include "platform/services/ReportSpool.h"
#include "platform/services/VersionInformation.h"
#include "tests/platform/services/SpoolTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace platform {
namespace {

using nlohmann::json;
using testing_support::readRecords;
using testing_support::recordsOf;
using testing_support::TemporaryDirectory;

class CrashReporterTest : public testing::Test {
protected:
    TemporaryDirectory directory;
    std::shared_ptr<ReportSpool> spool = std::make_shared<ReportSpool>(directory.path() + "/reports/7-1.jsonl");
    std::shared_ptr<CrashReporter> reporter = std::make_shared<CrashReporter>(spool);
    std::shared_ptr<Analytics> analytics = std::make_shared<Analytics>(spool);

    std::vector<json> records() const { return readRecords(spool->path()); }
    std::vector<json> records(const std::string& service, const std::string& type) const {
        return recordsOf(records(), service, type);
    }
};

TEST_F(CrashReporterTest, RecordsNothingUntilItsKitIsRegisteredAndRegistersOnce) {
    reporter->recordError(Error("early", 1));
    reporter->setObjectValue(Value(1), "early.key");
    analytics->logCustomEvent("early");
    EXPECT_FALSE(std::filesystem::exists(spool->path()));

    reporter->with({reporter, analytics});
    reporter->with({reporter});  // ignored
    auto starts = records("crashReporter", "start");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0]["kits"], json({"crashReporter", "analytics"}));
    EXPECT_TRUE(reporter->isStarted());
    EXPECT_TRUE(analytics->isStarted());
    EXPECT_TRUE(reporter->customKeys().empty());
}

TEST_F(CrashReporterTest, AnalyticsRecordsOnlyWhenRegistered) {
    reporter->with({reporter});
    analytics->logCustomEvent("open");
    EXPECT_TRUE(records("analytics", "event").empty());
}

TEST_F(CrashReporterTest, ErrorRecordCarriesAdditionalUserInfoAndCustomKeys) {
    reporter->with({reporter, analytics});
    reporter->setObjectValue(Value(4), "slide.number");
    reporter->setObjectValue(std::nullopt, "presentation.url");
    reporter->recordError(Error("com.velmora.app", 102,
                                {{NSLocalizedDescriptionKey, "There was an error in the response returned from the request."},
                                 {"statusCode", 404}}),
                          Dictionary{{"url", "https://slides.velmora.com/poll"}});
    reporter->recordError(Error("com.velmora.app", 0));

    auto errors = records("crashReporter", "error");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0]["domain"], "com.velmora.app");
    EXPECT_EQ(errors[0]["code"], 102);
    EXPECT_EQ(errors[0]["userInfo"]["statusCode"], 404);
    EXPECT_EQ(errors[0]["additionalUserInfo"], json({{"url", "https://slides.velmora.com/poll"}}));
    EXPECT_EQ(errors[0]["customKeys"], json({{"slide.number", 4}, {"presentation.url", nullptr}}));
    EXPECT_FALSE(errors[1].contains("additionalUserInfo"));
    EXPECT_EQ(errors[1]["code"], 0);
    for (const auto& error : errors) {
        EXPECT_EQ(error["pid"], ::getpid());
        EXPECT_TRUE(error["time"].is_number_integer());
    }
}

struct NamedObject : Object {};

TEST_F(CrashReporterTest, CustomKeysGoWithTheNextReportAsGiven) {
    reporter->with({reporter});
    const std::vector<std::pair<Value, json>> cases = {
        {Value(4), 4},
        {Value("Keynote 13.1"), "Keynote 13.1"},
        {Value(true), true},
        {Value(2.5), 2.5},
        {Value(*Url::parse("file:///Users/me/Talk.key")), "file:///Users/me/Talk.key"},
        {Value(Dictionary{{"a", 1}}), json({{"a", 1}})},
        {Value(Array{1, "two"}), json({1, "two"})},
        {Value(std::make_shared<NamedObject>()), "NamedObject"},
        {Value(), nullptr},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) reporter->setObjectValue(cases[i].first, "case." + std::to_string(i));
    // Setting a key again replaces its value in place.
    reporter->setObjectValue(Value(5), "case.0");
    EXPECT_EQ(reporter->customKeys().get("case.0"), Value(5));
    EXPECT_EQ(reporter->customKeys().size(), cases.size());

    // Keys are kept, not logged: the spool holds only the start line until a report is written.
    EXPECT_EQ(records().size(), 1u);
    reporter->recordError(Error("com.velmora.app", 1));
    const json keys = records("crashReporter", "error").at(0)["customKeys"];
    ASSERT_EQ(keys.size(), cases.size());
    EXPECT_EQ(keys["case.0"], 5);
    for (std::size_t i = 1; i < cases.size(); ++i) EXPECT_EQ(keys["case." + std::to_string(i)], cases[i].second) << i;
}

TEST_F(CrashReporterTest, EqualValuesChangeNothingAndLongTextsAreCutInReports) {
    reporter->with({reporter});
    const std::string notes(1 << 20, 'n');
    const auto spoolSize = [&] { return std::filesystem::file_size(spool->path()); };
    const auto before = spoolSize();
    for (int tick = 0; tick < 100; ++tick) {
        reporter->setObjectValue(Value(notes), "slide.notes");
        reporter->setObjectValue(Value(4), "slide.number");
        reporter->setObjectValue(std::nullopt, "presentation.url");
    }
    EXPECT_EQ(spoolSize(), before);
    EXPECT_TRUE(reporter->holdsCustomKey("slide", "notes", Value(notes)));
    EXPECT_TRUE(reporter->holdsCustomKey("presentation", "url", Value()));
    EXPECT_FALSE(reporter->holdsCustomKey("slide", "number", Value(5)));
    EXPECT_FALSE(reporter->holdsCustomKey("slide", "numbe", Value(4)));
    EXPECT_FALSE(reporter->holdsCustomKey("slid", "e.number", Value(4)));

    reporter->recordError(Error("com.velmora.app", 1), Dictionary{{"body", notes}});
    const auto error = records("crashReporter", "error").at(0);
    const json cut = error["customKeys"]["slide.notes"];
    EXPECT_EQ(cut["truncated"], true);
    EXPECT_EQ(cut["bytes"], notes.size());
    EXPECT_EQ(cut["prefix"], notes.substr(0, CrashReporter::reportTextLimit));
    EXPECT_EQ(error["customKeys"]["slide.number"], 4);
    EXPECT_EQ(error["additionalUserInfo"]["body"]["truncated"], true);
    EXPECT_LT(spoolSize() - before, 8 * 1024u);
}

TEST_F(CrashReporterTest, TextsAreCutOnWholeCharacters) {
    reporter->with({reporter});
    // Two-byte characters with the cut falling inside one.
    std::string text = "x";
    while (text.size() < 2 * CrashReporter::reportTextLimit) text += "\xC3\xA9";
    reporter->setObjectValue(Value(text), "slide.notes");
    reporter->recordError(Error("d", 1));
    const std::string prefix = records("crashReporter", "error").at(0)["customKeys"]["slide.notes"]["prefix"];
    EXPECT_EQ(prefix.size(), CrashReporter::reportTextLimit - 1);
    EXPECT_EQ(prefix, text.substr(0, prefix.size()));
}

TEST_F(CrashReporterTest, CredentialsNeverReachTheSpool) {
    reporter->with({reporter, analytics});
    reporter->setObjectValue(Value("https://me:hunter2@example.com/"), "presentation.url");
    reporter->recordError(Error("com.velmora.app", 102, {{"Authorization", "Basic c2VjcmV0Olg="}}),
                          Dictionary{{"request", Dictionary{{"allHTTPHeaderFields", "X-Token: abc"}}}});
    analytics->logCustomEvent("sent", Dictionary{{"apiKey", "hunter3"}});

    const std::string text = testing_support::readText(spool->path());
    for (const char* secret : {"hunter2", "c2VjcmV0Olg=", "X-Token", "hunter3"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    EXPECT_EQ(records("crashReporter", "error").at(0)["customKeys"]["presentation.url"], "<redacted>");
    EXPECT_EQ(records("crashReporter", "error").at(0)["userInfo"]["Authorization"], "<redacted>");
}

TEST_F(CrashReporterTest, AnalyticsEventsWithAndWithoutAttributes) {
    reporter->with({reporter, analytics});
    analytics->logCustomEvent("open");
    analytics->logCustomEvent("sent", Dictionary{{"mode", "crash"}, {"count", 2}});

    auto events = records("analytics", "event");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["name"], "open");
    EXPECT_FALSE(events[0].contains("attributes"));
    EXPECT_EQ(events[1]["attributes"], json({{"mode", "crash"}, {"count", 2}}));
    // Attributes keep the order they were given in.
    EXPECT_NE(testing_support::readText(spool->path()).find(R"("attributes":{"mode":"crash","count":2})"),
              std::string::npos);
}

// Crash records are written by a child process that dies; the parent reads the spool. ASan and
// TSan let the handlers run with their default options, so this holds under them too.

class CrashRecordDeathTest : public CrashReporterTest, public testing::WithParamInterface<int> {};

TEST_P(CrashRecordDeathTest, FatalSignalWritesOneCrashRecordAndKillsWithTheSignal) {
    const int signal = GetParam();
    EXPECT_EXIT(
        {
            if (!reporter->installCrashHandlers()) std::_Exit(2);
            std::raise(signal);
            std::_Exit(3);
        },
        testing::KilledBySignal(signal), "");

    auto crashes = records("crashReporter", "crash");
    ASSERT_EQ(crashes.size(), 1u);
    EXPECT_EQ(crashes[0]["signal"], signal);
    EXPECT_EQ(crashes[0]["signalName"], sigabbrev_np(signal) ? std::string("SIG") + sigabbrev_np(signal) : "");
    EXPECT_NE(crashes[0]["pid"], ::getpid());  // the child's
}

INSTANTIATE_TEST_SUITE_P(Signals, CrashRecordDeathTest, testing::Values(SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT),
                         [](const testing::TestParamInfo<int>& tested) {
                             return std::string(sigabbrev_np(tested.param));
                         });

TEST_F(CrashReporterTest, RealFaultIsRecordedWithWhatMakesItUsefulDeathTest) {
    reporter->with({reporter});
    reporter->setVersionInformation(VersionInformation("1.0.0", 100, Dictionary{{"beta", 98}}, "abc123def456"));
    reporter->setObjectValue(Value(4), "slide.number");
    reporter->setObjectValue(Value(std::string(100000, 'n')), "slide.notes");
    EXPECT_EXIT(
        {
            reporter->installCrashHandlers();
            volatile int* nowhere = reinterpret_cast<int*>(0x10);
            *nowhere = 1;
            std::_Exit(3);
        },
        testing::KilledBySignal(SIGSEGV), "");
    auto crashes = records("crashReporter", "crash");
    ASSERT_EQ(crashes.size(), 1u);
    const json& crash = crashes[0];
    EXPECT_EQ(crash["signalName"], "SIGSEGV");
    EXPECT_EQ(crash["signal"], SIGSEGV);
    EXPECT_EQ(crash["signalCode"], SEGV_MAPERR);
    EXPECT_EQ(crash["faultAddress"], "0x10");
    EXPECT_EQ(crash["version"], "1.0.0 beta 3");
    EXPECT_EQ(crash["build"], 100);
    EXPECT_EQ(crash["revision"], "abc123def456");
    EXPECT_EQ(crash["customKeys"]["slide.number"], 4);
    EXPECT_EQ(crash["customKeys"]["slide.notes"]["truncated"], true);
    EXPECT_EQ(crash["customKeys"]["slide.notes"]["prefix"], std::string(CrashReporter::crashTextLimit, 'n'));
    ASSERT_TRUE(crash["backtrace"].is_array());
    ASSERT_GE(crash["backtrace"].size(), 3u);
    for (const auto& frame : crash["backtrace"]) EXPECT_NE(frame.get<std::string>().find("0x"), std::string::npos) << frame;
}

TEST_F(CrashReporterTest, RaisedSignalNamesItsSenderInsteadOfAnAddressDeathTest) {
    EXPECT_EXIT(
        {
            reporter->installCrashHandlers();
            std::raise(SIGBUS);
            std::_Exit(3);
        },
        testing::KilledBySignal(SIGBUS), "");
    auto crashes = records("crashReporter", "crash");
    ASSERT_EQ(crashes.size(), 1u);
    EXPECT_EQ(crashes[0]["signalCode"], SI_TKILL);
    EXPECT_FALSE(crashes[0].contains("faultAddress"));
    EXPECT_EQ(crashes[0]["senderPid"], crashes[0]["pid"]);
}

TEST_F(CrashReporterTest, UncaughtExceptionIsRecordedOnceBeforeAbortDeathTest) {
    EXPECT_EXIT(
        {
            reporter->installCrashHandlers();
            // Escapes the thread's function, as from work nobody guarded.
            std::thread([] { throw Exception("NSInternalInconsistencyException", "no window set", {{"slide", 3}}); }).join();
        },
        testing::KilledBySignal(SIGABRT), "");

    auto crashes = records("crashReporter", "crash");
    ASSERT_EQ(crashes.size(), 1u);  // not again as SIGABRT
    EXPECT_EQ(crashes[0]["reason"], "terminate");
    EXPECT_EQ(crashes[0]["exception"]["name"], "NSInternalInconsistencyException");
    EXPECT_EQ(crashes[0]["exception"]["reason"], "no window set");
    EXPECT_EQ(crashes[0]["exception"]["userInfo"]["slide"], 3);
    EXPECT_FALSE(crashes[0].contains("signal"));
    EXPECT_FALSE(crashes[0]["backtrace"].empty());
}

TEST_F(CrashReporterTest, UncaughtStandardExceptionIsRecordedDeathTest) {
    EXPECT_EXIT(
        {
            reporter->installCrashHandlers();
            std::thread([] { throw std::runtime_error("out of slides"); }).join();
        },
        testing::KilledBySignal(SIGABRT), "");
    auto crashes = records("crashReporter", "crash");
    ASSERT_EQ(crashes.size(), 1u);
    EXPECT_EQ(crashes[0]["exception"]["class"], "runtime_error");
    EXPECT_EQ(crashes[0]["exception"]["what"], "out of slides");
}

// Installation changes process-wide handlers, so it is checked in a child as well.
TEST_F(CrashReporterTest, HookNotesUncaughtExceptionsAndChainsDeathTest) {
    auto other = std::make_shared<CrashReporter>(std::make_shared<ReportSpool>(directory.path() + "/other.jsonl"));
    EXPECT_EXIT(
        {
            bool previousCalled = false;
            setUncaughtExceptionHandler([&](const Exception&) { previousCalled = true; });
            if (!reporter->installCrashHandlers()) std::_Exit(2);
            if (!reporter->installCrashHandlers()) std::_Exit(3);  // again: still installed
            if (other->installCrashHandlers()) std::_Exit(4);      // another spool: refused
            uncaughtExceptionHandler()(Exception("NSGenericException", "escaped the loop"));
            std::_Exit(previousCalled ? 0 : 5);
        },
        testing::ExitedWithCode(0), "");

    auto noted = records("crashReporter", "uncaughtException");
    ASSERT_EQ(noted.size(), 1u);
    EXPECT_EQ(noted[0]["exception"]["name"], "NSGenericException");
    EXPECT_EQ(noted[0]["exception"]["reason"], "escaped the loop");
    EXPECT_TRUE(records("crashReporter", "crash").empty());
}

} // namespace
} // namespace platform

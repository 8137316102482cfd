/*
 * Tests ReportSpool on a single segment file: the modes of the directories and file it creates,
 * refusing symbolic links, the default path taken from XDG_STATE_HOME or HOME, whole lines under
 * concurrent writers, the size cap shared by the current and previous segments, oversized lines,
 * and which records reach the spool. CrashReporter, Analytics and ErrorTracker all write through
 * one shared spool, so the tests also cover lines arriving through those services. Each test works
 * in its own TemporaryDirectory. Code that must run once per process, or that must crash, runs in
 * an EXPECT_EXIT child.
 */
#include "platform/services/ReportSpool.h"

#include "platform/foundation/Error.h"
#include "platform/services/Analytics.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/ErrorTracker.h"
#include "tests/platform/services/SpoolTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform {
namespace {

using testing_support::readRecords;
using testing_support::TemporaryDirectory;

// Masking with 07777 drops the file-type bits and keeps the permission, setuid, setgid and sticky
// bits, so the result compares directly with 0600 or 0700. A failed stat is recorded as a test
// failure, and the zeroed mode is still returned.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

TEST(ReportSpool, MakesPrivateDirectoriesAndFileWhateverTheUmask) {
    TemporaryDirectory directory;
    const std::string base = directory.path() + "/state/velmora/reports";
    // With umask 0, any mode the spool asked for would pass through unchanged, so 0600 and 0700
    // show that the spool sets the modes itself. The umask is restored before any ASSERT can
    // return early.
    const mode_t previous = ::umask(0);
    ReportSpool spool(base + "/42-1700000000.jsonl");
    bool appended = spool.append(R"({"type":"test"})");
    ::umask(previous);

    ASSERT_TRUE(appended);
    EXPECT_EQ(modeOf(spool.path()), 0600u);
    // Every directory the spool had to create gets 0700, from state down to reports, not only the
    // last one.
    EXPECT_EQ(modeOf(base), 0700u);
    EXPECT_EQ(modeOf(directory.path() + "/state/velmora"), 0700u);
    EXPECT_EQ(modeOf(directory.path() + "/state"), 0700u);
    EXPECT_EQ(testing_support::readText(spool.path()), "{\"type\":\"test\"}\n");
}

TEST(ReportSpool, TightensAnExistingFileToOwnerOnly) {
    TemporaryDirectory directory;
    const std::string path = directory.path() + "/old.jsonl";
    { std::ofstream(path) << "{}\n"; }
    // 0644 lets group and others read the file; after one append it must be 0600, so an existing
    // file is tightened and not only new files are made private.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    ReportSpool spool(path);
    ASSERT_TRUE(spool.append("{}"));
    EXPECT_EQ(modeOf(path), 0600u);
}

TEST(ReportSpool, RefusesToFollowASymbolicLink) {
    TemporaryDirectory directory;
    const std::string target = directory.path() + "/elsewhere";
    { std::ofstream(target) << ""; }
    const std::string path = directory.path() + "/spool.jsonl";
    ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
    ReportSpool spool(path);
    // Two refused appends must give one stderr line: a run of failures is reported once. The empty
    // target shows nothing was written through the link.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(spool.append("{}"));
    EXPECT_FALSE(spool.append("{}"));
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(testing_support::readText(target), "");
}

// The default path is computed once per process, so each variant runs in a child process.
TEST(ReportSpoolDeathTest, DefaultPathLiesUnderTheXdgStateHome) {
    TemporaryDirectory directory;
    const std::string state = directory.path();
    // The child checks for "<state>/…/reports/<pid>-<digits>.jsonl". find_first_not_of, starting
    // just after the dash, must land at size minus 6, where ".jsonl" begins, so only digits lie
    // between. The child reports the result through its exit code.
    EXPECT_EXIT(
        {
            ::setenv("XDG_STATE_HOME", state.c_str(), 1);
            const std::string expected = state + "/velmora/reports/" + std::to_string(::getpid()) + "-";
            const std::string path = ReportSpool::defaultPath();
            bool ok = path.rfind(expected, 0) == 0 && path.ends_with(".jsonl") &&
                      path.find_first_not_of("0123456789", expected.size()) == path.size() - 6;
            std::_Exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(ReportSpoolDeathTest, RelativeStateHomeFallsBackToTheHomeFolder) {
    TemporaryDirectory directory;
    const std::string home = directory.path();
    // A relative XDG_STATE_HOME is not used; the path falls under HOME/.local/state instead.
    EXPECT_EXIT(
        {
            ::setenv("XDG_STATE_HOME", "relative/state", 1);
            ::setenv("HOME", home.c_str(), 1);
            const std::string path = ReportSpool::defaultPath();
            std::_Exit(path.rfind(home + "/.local/state/velmora/reports/", 0) == 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Reports arrive from several threads at once; every line must come out whole and none lost.
TEST(ReportSpool, ReportsFromManyThreadsStayWholeLines) {
    TemporaryDirectory directory;
    // 360 lines of about a kilobyte stay far below 64 MiB, so every line can be read back from
    // spool->path() alone.
    auto spool = std::make_shared<ReportSpool>(directory.path() + "/reports/1-1.jsonl", 64 * 1024 * 1024);
    auto reporter = std::make_shared<CrashReporter>(spool);
    auto analytics = std::make_shared<Analytics>(spool);
    auto tracker = std::make_shared<ErrorTracker>(spool);
    reporter->with({reporter, analytics});
    tracker->start("0123456789abcdef0123456789abcdef");

    constexpr int threadCount = 6;
    constexpr int perThread = 60;
    const std::string padding(900, 'p');  // long lines are more likely to tear
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        // i % 4 picks one of four report kinds, so each thread makes 15 of each kind over its 60
        // reports.
        threads.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                const std::string id = std::to_string(t) + ":" + std::to_string(i);
                switch (i % 4) {
                case 0: reporter->recordError(Error("test", i, {{"id", id}, {"padding", padding}})); break;
                case 1: analytics->logCustomEvent(id, Dictionary{{"padding", padding}}); break;
                case 2: reporter->setObjectValue(Value(id + padding), "thread." + std::to_string(t)); break;
                case 3: tracker->notify(Error("tracked", i, {{"id", id}, {"padding", padding}})); break;
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();

    std::set<std::string> seen;
    for (const auto& record : readRecords(spool->path())) {
        // Ids of recordError and notify reports are found in an "error" record's userInfo; event
        // ids are found in the event name.
        if (record["type"] == "error") seen.insert(record["userInfo"]["id"].get<std::string>());
        if (record["type"] == "event") seen.insert(record["name"].get<std::string>());
    }
    // Iterations with i % 4 == 2 only set a custom key, which writes no line of its own, so they
    // are not looked for.
    for (int t = 0; t < threadCount; ++t)
        for (int i = 0; i < perThread; ++i)
            if (i % 4 != 2) {
                EXPECT_TRUE(seen.count(std::to_string(t) + ":" + std::to_string(i))) << t << ":" << i;
            }
    // Custom keys are not lines of their own; each thread's last value is what it keeps.
    EXPECT_EQ(reporter->customKeys().size(), static_cast<std::size_t>(threadCount));
}

// Sums whatever segments spool.files() lists; this is the figure the cap is checked against.
std::uintmax_t totalSize(const ReportSpool& spool) {
    std::uintmax_t size = 0;
    for (const auto& file : spool.files()) size += std::filesystem::file_size(file);
    return size;
}

// Every record of every segment, oldest first; a torn line fails the test.
std::vector<nlohmann::json> allRecords(const ReportSpool& spool) {
    std::vector<nlohmann::json> records;
    for (const auto& file : spool.files())
        for (auto& record : readRecords(file)) records.push_back(std::move(record));
    return records;
}

TEST(ReportSpool, NeverExceedsItsCapAndDropsTheOldestFirst) {
    TemporaryDirectory directory;
    constexpr std::size_t cap = 64 * 1024;
    // umask 0 again, so every segment made by rotation must get 0600 from the spool itself.
    const mode_t previous = ::umask(0);
    ReportSpool spool(directory.path() + "/reports/5-1.jsonl", cap);
    constexpr int reports = 2000;
    for (int i = 0; i < reports; ++i) {
        // Lengths vary, so segments end at different places.
        const std::string padding(static_cast<std::size_t>(i * 37 % 700), 'x');
        ASSERT_TRUE(spool.append(R"({"type":"test","n":)" + std::to_string(i) + R"(,"padding":")" + padding + "\"}"));
        ASSERT_LE(totalSize(spool), cap) << i;
    }
    ::umask(previous);

    // After rotation, files() lists the previous segment first and then the current one, which is
    // oldest first.
    ASSERT_EQ(spool.files(), (std::vector<std::string>{spool.previousPath(), spool.path()}));
    for (const auto& file : spool.files()) EXPECT_EQ(modeOf(file), 0600u) << file;
    EXPECT_EQ(modeOf(directory.path() + "/reports"), 0700u);
    // What is left is the newest reports, in order, none missing, each whole.
    const auto records = allRecords(spool);
    ASSERT_GT(records.size(), 50u);
    // The n values must be consecutive and end at 1999; if 60 records remain, the first must be n
    // = 1940.
    for (std::size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(records[i]["n"], reports - static_cast<int>(records.size()) + static_cast<int>(i));
    // Keeping more than half the cap shows that rotation drops one old segment and not everything.
    EXPECT_GT(totalSize(spool), cap / 2);
}

TEST(ReportSpool, LineLargerThanASegmentBecomesAShortDroppedRecord) {
    TemporaryDirectory directory;
    ReportSpool spool(directory.path() + "/6-1.jsonl", 16 * 1024);
    ASSERT_TRUE(spool.append(R"({"n":1})"));
    // The line is 2^20 'n' characters plus 18 bytes of framing ({"n":2,"notes":" is 16 bytes and
    // "} is 2). The dropped record's bytes therefore counts the line without its newline.
    ASSERT_TRUE(spool.append(R"({"n":2,"notes":")" + std::string(1 << 20, 'n') + "\"}"));
    ASSERT_TRUE(spool.append(R"({"n":3})"));
    const auto records = allRecords(spool);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1]["type"], "dropped");
    EXPECT_EQ(records[1]["bytes"], (1 << 20) + 18);
    EXPECT_EQ(records[2]["n"], 3);
    EXPECT_LE(totalSize(spool), 16 * 1024u);
}

TEST(ReportSpool, StartsANewSegmentWhenAnEarlierRunLeftAFullOne) {
    TemporaryDirectory directory;
    const std::string path = directory.path() + "/7-1.jsonl";
    { std::ofstream(path) << "{\"old\":true}\n" << std::string(20000, ' ') << "\n"; }
    ReportSpool spool(path, 16 * 1024);
    ASSERT_TRUE(spool.append(R"({"n":1})"));
    EXPECT_EQ(testing_support::readText(path), "{\"n\":1}\n");
    EXPECT_TRUE(std::filesystem::exists(spool.previousPath()));
}

// The whole reporting path with a key set, through many rotations: no spooled byte holds it.
TEST(ReportSpool, TheApiKeyNeverReachesAnySegment) {
    TemporaryDirectory directory;
    const std::string key = "5f3a9c0e1b7d2468ace05f3a9c0e1b7d";
    auto spool = std::make_shared<ReportSpool>(directory.path() + "/8-1.jsonl", 16 * 1024);
    auto reporter = std::make_shared<CrashReporter>(spool);
    auto tracker = std::make_shared<ErrorTracker>(spool);
    reporter->with({reporter});
    tracker->start(key);
    // Each round feeds the tracker an attribute, a breadcrumb and an error, and feeds the reporter
    // a custom key and an error. At 16 KiB per segment, the 200 rounds rotate many times.
    for (int i = 0; i < 200; ++i) {
        tracker->addAttribute("number", std::to_string(i), "slide");
        tracker->leaveBreadcrumb([i](ErrorTrackerBreadcrumb& crumb) { crumb.name = std::to_string(i); });
        reporter->setObjectValue(Value(i), "slide.number");
        tracker->notify(Error("d", i));
        reporter->recordError(Error("d", i));
    }
    // Checks that the test's pointer plus one reference each for the reporter and the tracker are
    // all that hold the spool.
    ASSERT_EQ(spool.use_count(), 3);
    std::string everything;
    for (const auto& file : spool->files()) everything += testing_support::readText(file);
    ASSERT_FALSE(everything.empty());
    // Searching for the whole key, its first 12 characters and its last 12 characters also catches
    // a key written cut short.
    for (const std::string& needle : {key, key.substr(0, 12), key.substr(20)})
        EXPECT_EQ(everything.find(needle), std::string::npos) << needle;
}

// A crash after rotations lands in the segment then current, whole.
TEST(ReportSpoolDeathTest, CrashRecordFollowsTheCurrentSegment) {
    TemporaryDirectory directory;
    // An 8 KiB segment and 100 errors of more than 200 bytes force rotations before the crash, so
    // the crash record has to go to the segment that is current at that moment.
    auto spool = std::make_shared<ReportSpool>(directory.path() + "/9-1.jsonl", 8 * 1024);
    auto reporter = std::make_shared<CrashReporter>(spool);
    reporter->with({reporter});
    EXPECT_EXIT(
        {
            if (!reporter->installCrashHandlers()) std::_Exit(2);
            for (int i = 0; i < 100; ++i) reporter->recordError(Error("d", i, {{"padding", std::string(200, 'p')}}));
            std::raise(SIGSEGV);
            std::_Exit(3);
        },
        testing::KilledBySignal(SIGSEGV), "");
    const auto current = readRecords(spool->path());
    ASSERT_FALSE(current.empty());
    EXPECT_EQ(current.back()["type"], "crash");
    // The previous segment's existence confirms that rotation did happen before the crash.
    EXPECT_TRUE(std::filesystem::exists(spool->previousPath()));
}

} // namespace
} // namespace platform

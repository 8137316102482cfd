#include "platform/services/ReportSpool.h"

#include "platform/foundation/Error.h"
#include "platform/services/Analytics.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/ErrorTracker.h"
#include "tests/platform/services/SpoolTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform {
namespace {

using testing_support::readRecords;
using testing_support::TemporaryDirectory;

mode_t modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

TEST(ReportSpool, MakesPrivateDirectoriesAndFileWhateverTheUmask) {
    TemporaryDirectory directory;
    const std::string base = directory.path() + "/state/velmora/reports";
    const mode_t previous = ::umask(0);
    ReportSpool spool(base + "/42-1700000000.jsonl");
    bool appended = spool.append(R"({"type":"test"})");
    ::umask(previous);

    ASSERT_TRUE(appended);
    EXPECT_EQ(modeOf(spool.path()), 0600u);
    EXPECT_EQ(modeOf(base), 0700u);
    EXPECT_EQ(modeOf(directory.path() + "/state/velmora"), 0700u);
    EXPECT_EQ(modeOf(directory.path() + "/state"), 0700u);
    EXPECT_EQ(testing_support::readText(spool.path()), "{\"type\":\"test\"}\n");
}

TEST(ReportSpool, TightensAnExistingFileToOwnerOnly) {
    TemporaryDirectory directory;
    const std::string path = directory.path() + "/old.jsonl";
    { std::ofstream(path) << "{}\n"; }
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
    auto spool = std::make_shared<ReportSpool>(directory.path() + "/reports/1-1.jsonl");
    auto reporter = std::make_shared<CrashReporter>(spool);
    auto analytics = std::make_shared<Analytics>(spool);
    auto tracker = std::make_shared<ErrorTracker>(spool);
    reporter->with({reporter, analytics});
    tracker->start("0123456789abcdef0123456789abcdef");

    constexpr int threadCount = 6;
    constexpr int perThread = 60;
    const std::string padding(3000, 'p');  // long lines are more likely to tear
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                const std::string id = std::to_string(t) + ":" + std::to_string(i);
                switch (i % 4) {
                case 0: reporter->recordError(Error("test", i, {{"id", id}, {"padding", padding}})); break;
                case 1: analytics->logCustomEvent(id, Dictionary{{"padding", padding}}); break;
                case 2: reporter->setObjectValue(Value(id + padding), "thread." + std::to_string(t)); break;
                case 3: tracker->addAttribute(std::to_string(i), id, "thread" + std::to_string(t)); break;
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();

    std::set<std::string> seen;
    for (const auto& record : readRecords(spool->path())) {
        if (record["type"] == "error") seen.insert(record["userInfo"]["id"].get<std::string>());
        if (record["type"] == "event") seen.insert(record["name"].get<std::string>());
        if (record["type"] == "customKey") seen.insert(record["value"].get<std::string>().substr(0, 5));
        if (record["type"] == "attribute") seen.insert(record["value"].get<std::string>());
    }
    for (int t = 0; t < threadCount; ++t)
        for (int i = 0; i < perThread; ++i) {
            std::string id = std::to_string(t) + ":" + std::to_string(i);
            if (i % 4 == 2) id = (id + padding).substr(0, 5);
            EXPECT_TRUE(seen.count(id)) << id;
        }
}

} // namespace
} // namespace platform

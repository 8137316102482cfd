// The settings file on a bad disk: what killed writers left behind is cleared at start, and a
// write the disk refuses is reported once.
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Diagnostics.h"
#include "platform/foundation/JsonFileUserDefaultsStore.h"
#include "tests/platform/foundation/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

using testing_support::readWholeFile;
using testing_support::TemporaryDirectory;

// Process identifiers that no process can have: above the kernel's largest.
long endedPid() {
    long largest = 4194304;
    std::ifstream("/proc/sys/kernel/pid_max") >> largest;
    return largest + 1;
}

struct TemporaryCase {
    const char* name;
    long pid;           // of the writer named in the file
    bool writtenLongAgo; // last written in 2001, before any running process started
    bool removed;
};

void PrintTo(const TemporaryCase& c, std::ostream* out) { *out << c.name; }

class StaleTemporaryTest : public testing::TestWithParam<TemporaryCase> {};

TEST_P(StaleTemporaryTest, TheFirstLoadRemovesOnlyWhatAnEndedWriterLeft) {
    TemporaryDirectory directory;
    const std::string path = directory.file("com.velmora.app.json");
    TemporaryDirectory::writeTo(path, R"({"a": 1})");
    const std::string temporary = path + ".tmp." + std::to_string(GetParam().pid) + ".12345";
    TemporaryDirectory::writeTo(temporary, std::string(4096, ' '));
    if (GetParam().writtenLongAgo) {
        const timespec longAgo[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, temporary.c_str(), longAgo, 0), 0);
    }
    // Another file's temporaries are not this store's to judge.
    const std::string otherFile = directory.file("other.json.tmp." + std::to_string(endedPid()) + ".1");
    TemporaryDirectory::writeTo(otherFile, "{}");

    UserDefaults defaults(std::make_shared<JsonFileUserDefaultsStore>(path));
    EXPECT_EQ(defaults.integerForKey("a"), 1);  // a load, no write
    EXPECT_EQ(std::filesystem::exists(temporary), !GetParam().removed);
    EXPECT_TRUE(std::filesystem::exists(otherFile));
    EXPECT_EQ(readWholeFile(path), R"({"a": 1})");
}

INSTANTIATE_TEST_SUITE_P(
    Table, StaleTemporaryTest,
    testing::Values(TemporaryCase{"writer_ended", endedPid(), false, true},
                    TemporaryCase{"pid_reused_by_a_later_process", ::getppid(), true, true},
                    TemporaryCase{"this_process_pid_from_an_earlier_one", ::getpid(), true, true},
                    TemporaryCase{"writer_still_running", ::getppid(), false, false},
                    TemporaryCase{"this_process_writing", ::getpid(), false, false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The file size limit stands in for a full disk (it also holds for root, unlike a read-only
// folder). Runs in a child, as the limit is process-wide.
TEST(UserDefaultsBadDiskTest, AFailedWriteIsReportedOnceUntilAWriteWorksAgain) {
    TemporaryDirectory directory;
    const std::string path = directory.file("com.velmora.app.json");
    const std::string reportsFile = directory.file("reports.txt");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::vector<std::string> reports;
        setDiagnosticHandler([&](const std::string& message) { reports.push_back(message); });
        ::signal(SIGXFSZ, SIG_IGN);
        UserDefaults defaults(std::make_shared<JsonFileUserDefaultsStore>(path));
        bool ok = defaults.set("a", 1);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        const rlim_t unlimited = limit.rlim_cur;
        auto setLimit = [&](rlim_t bytes) {
            limit.rlim_cur = bytes;
            ::setrlimit(RLIMIT_FSIZE, &limit);
        };
        const std::string large(1000, 'x');
        setLimit(64);
        for (int n = 0; n < 3; ++n) ok = ok && !defaults.set("b", large + std::to_string(n));
        setLimit(unlimited);
        ok = ok && defaults.set("b", "fits");
        setLimit(64);
        ok = ok && !defaults.set("c", large);
        setLimit(unlimited);
        {
            std::ofstream out(reportsFile);
            for (const auto& message : reports) out << message << "\n";
        }
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const std::string reports = readWholeFile(reportsFile);
    EXPECT_EQ(std::count(reports.begin(), reports.end(), '\n'), 2) << reports;
    EXPECT_NE(reports.find(path + " cannot be written (File too large)"), std::string::npos) << reports;
    // The file holds the last write that worked, and no temporary is left beside it.
    UserDefaults after(std::make_shared<JsonFileUserDefaultsStore>(path));
    EXPECT_EQ(after.integerForKey("a"), 1);
    EXPECT_EQ(after.stringForKey("b"), "fits");
    EXPECT_TRUE(after.objectForKey("c").isNull());
    for (const auto& entry : std::filesystem::directory_iterator(directory.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos) << entry.path();
}

} // namespace
} // namespace platform

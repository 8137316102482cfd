// The report folder as a whole: bounded over any number of launches, never losing a running
// process's file, and a spool on a disk that refuses writes.
#include "platform/services/ReportSpool.h"

#include "tests/platform/services/SpoolTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

using testing_support::TemporaryDirectory;

std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Files named as a process's spool segments: "<pid>-<start time>.jsonl" and "....1.jsonl".
std::size_t spoolFilesIn(const std::string& folder) {
    static const std::regex spoolName(R"([1-9][0-9]*-[0-9]+(\.1)?\.jsonl)");
    const auto names = namesIn(folder);
    return static_cast<std::size_t>(std::count_if(names.begin(), names.end(), [](const std::string& name) {
        return std::regex_match(name, spoolName);
    }));
}

// Process identifiers that no process can have: above the kernel's largest.
pid_t endedPid(int n) {
    long largest = 4194304;
    std::ifstream("/proc/sys/kernel/pid_max") >> largest;
    return static_cast<pid_t>(largest + 1 + n);
}

std::string stem(pid_t pid, long long started) {
    return std::to_string(pid) + "-" + std::to_string(started);
}

// A spool of a process that reports once and quits.
void launch(const std::string& folder, pid_t pid, long long started) {
    ReportSpool spool(folder + "/" + stem(pid, started) + ".jsonl");
    ASSERT_TRUE(spool.append(R"({"type":"start"})"));
}

TEST(ReportSpoolFolder, StaysBoundedOverAHundredLaunchesOfTwoProcesses) {
    TemporaryDirectory directory;
    const std::string folder = directory.path() + "/reports";
    for (int n = 0; n < 100; ++n) {
        launch(folder, endedPid(2 * n), 1700000000 + n);      // the main instance
        launch(folder, endedPid(2 * n + 1), 1700000000 + n);  // its observer
        ASSERT_LE(spoolFilesIn(folder), ReportSpool::folderFileCap + 1) << "after launch " << n;
    }
    // The newest are kept.
    const auto names = namesIn(folder);
    EXPECT_TRUE(names.count(stem(endedPid(199), 1700000099) + ".jsonl"));
    EXPECT_TRUE(names.count(stem(endedPid(198), 1700000099) + ".jsonl"));
    EXPECT_FALSE(names.count(stem(endedPid(0), 1700000000) + ".jsonl"));
}

TEST(ReportSpoolFolder, KeepsEveryFileOfARunningProcessAndPrunesItOnceItEnded) {
    TemporaryDirectory directory;
    const std::string folder = directory.path() + "/reports";
    std::filesystem::create_directories(folder);
    auto touch = [&](const std::string& name) { std::ofstream(folder + "/" + name) << "{}\n"; };

    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    const pid_t running = ::fork();
    ASSERT_GE(running, 0);
    if (running == 0) {
        ::close(gate[1]);
        char byte;
        (void)::read(gate[0], &byte, 1);  // until the test closes its end
        ::_exit(0);
    }
    ::close(gate[0]);

    // More than the cap belongs to the running process, its current and previous segments.
    const std::size_t runningFiles = ReportSpool::folderFileCap + 8;
    for (std::size_t n = 0; n < runningFiles / 2; ++n) {
        touch(stem(running, 1600000000 + static_cast<long long>(n)) + ".jsonl");
        touch(stem(running, 1600000000 + static_cast<long long>(n)) + ".1.jsonl");
    }
    for (int n = 0; n < 10; ++n) touch(stem(endedPid(n), 1500000000 + n) + ".jsonl");
    // An earlier process that had this test's pid has ended: this process is the one using it.
    touch(stem(::getpid(), 1400000000) + ".jsonl");
    const std::set<std::string> unrelated = {"notes.txt", "x-1.jsonl", "12.jsonl", "3-4.json", "0-1.jsonl"};
    for (const auto& name : unrelated) touch(name);

    launch(folder, endedPid(100), 1800000000);
    auto names = namesIn(folder);
    EXPECT_EQ(spoolFilesIn(folder), runningFiles + 1);
    for (std::size_t n = 0; n < runningFiles / 2; ++n)
        EXPECT_TRUE(names.count(stem(running, 1600000000 + static_cast<long long>(n)) + ".1.jsonl")) << n;
    for (int n = 0; n < 10; ++n) EXPECT_FALSE(names.count(stem(endedPid(n), 1500000000 + n) + ".jsonl")) << n;
    EXPECT_FALSE(names.count(stem(::getpid(), 1400000000) + ".jsonl"));
    for (const auto& name : unrelated) EXPECT_TRUE(names.count(name)) << name;

    ::close(gate[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(running, &status, 0), running);

    // Ended now: its oldest files go first, down to the cap.
    launch(folder, endedPid(101), 1800000001);
    names = namesIn(folder);
    EXPECT_EQ(spoolFilesIn(folder), ReportSpool::folderFileCap + 1);
    EXPECT_FALSE(names.count(stem(running, 1600000000) + ".jsonl"));
    EXPECT_TRUE(names.count(stem(running, 1600000000 + static_cast<long long>(runningFiles / 2 - 1)) + ".jsonl"));
    EXPECT_TRUE(names.count(stem(endedPid(100), 1800000000) + ".jsonl"));
    for (const auto& name : unrelated) EXPECT_TRUE(names.count(name)) << name;
}

// A disk that takes no more bytes (the file size limit stands in for a full disk; it also holds
// for root, unlike a read-only folder): each run of failed writes is said once, and reports that
// fit again are written.
TEST(ReportSpoolFolder, AFailingWriteIsSaidOnceForEachRunOfFailures) {
    TemporaryDirectory directory;
    const std::string path = directory.path() + "/9-1.jsonl";
    // Standard error goes to a pipe: the size limit holds for every file, a file there included.
    int errors[2];
    ASSERT_EQ(::pipe(errors), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(errors[0]);
        bool ok = ::dup2(errors[1], STDERR_FILENO) == STDERR_FILENO;
        ::signal(SIGXFSZ, SIG_IGN);
        ReportSpool spool(path);
        ok = ok && spool.append(R"({"n":1})");
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        const rlim_t unlimited = limit.rlim_cur;
        limit.rlim_cur = 8;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        for (int n = 0; n < 3; ++n) ok = ok && !spool.append(R"({"n":2})");
        limit.rlim_cur = unlimited;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ok = ok && spool.append(R"({"n":3})");
        limit.rlim_cur = 8;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ok = ok && !spool.append(R"({"n":4})");
        std::fflush(stderr);
        ::_exit(ok ? 0 : 1);
    }
    ::close(errors[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t count; (count = ::read(errors[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(count));
    ::close(errors[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
    EXPECT_NE(said.find(path), std::string::npos) << said;
    EXPECT_NE(said.find("File too large"), std::string::npos) << said;
    EXPECT_EQ(testing_support::readText(path), "{\"n\":1}\n{\"n\":3}\n");
}

} // namespace
} // namespace platform

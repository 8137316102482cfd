// The test executables' main, driven over a small probe executable built on it: skipped tests,
// a child past the time limit, repeat and shuffle over the selection, shards, and what a child
// inherits.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct ProbeRun {
    int exitStatus = -1;
    std::string output;
    std::vector<std::string> ran;  // the tests started, in order

    bool has(const std::string& text) const { return output.find(text) != std::string::npos; }
    // The output for a failure message, its skip lines reworded: ctest takes a "SKIPPED" line
    // in a test's output as the test's own skip.
    std::string shown() const {
        std::string text = output;
        for (std::size_t at = 0; (at = text.find("SKIPPED", at)) != std::string::npos;) text.replace(at, 7, "skipped");
        return text;
    }
};

// Runs the probe with `args` and the extra environment entries, with only the standard
// descriptors, its output going to a scratch file.
ProbeRun runProbe(const std::vector<std::string>& args, const std::vector<std::string>& extraEnvironment = {}) {
    const char* directory = std::getenv("TMPDIR");
    std::string path = std::string(directory && *directory ? directory : "/tmp") + "/velmora-probe-XXXXXX";
    const int outputFile = mkostemp(path.data(), O_CLOEXEC);
    EXPECT_GE(outputFile, 0);
    if (outputFile < 0) return {};

    std::vector<std::string> argvText{VELMORA_TEST_MAIN_PROBE};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& arg : argvText) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (text.rfind("VELMORA_TEST_", 0) != 0 && text.rfind("GTEST_", 0) != 0) environment.push_back(text);
    }
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outputFile, STDOUT_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, VELMORA_TEST_MAIN_PROBE, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(outputFile);
    ProbeRun run;
    EXPECT_EQ(spawned, 0);
    int status = 0;
    if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);

    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    run.output = text.str();
    unlink(path.c_str());
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("[ RUN      ] ", 0) == 0) run.ran.push_back(line.substr(13));
    return run;
}

const std::vector<std::string> fourTests{"Probe.First", "Probe.Second", "Probe.Third", "Probe.Fourth"};

TEST(ProcessPerTestMain, ReportsASkippedTestAsSkippedWithItsReason) {
    const auto run = runProbe({"--gtest_filter=Probe.First:Probe.Skips"});
    EXPECT_EQ(run.exitStatus, 0) << run.shown();
    EXPECT_TRUE(run.has("[       OK ] Probe.First\n")) << run.shown();
    EXPECT_TRUE(run.has("nothing to do here\n[  SKIPPED ] Probe.Skips\n")) << run.shown();
    EXPECT_FALSE(run.has("[       OK ] Probe.Skips")) << run.shown();
    EXPECT_TRUE(run.has("[  PASSED  ] 1 tests.\n[  SKIPPED ] 1 tests, listed below:\n")) << run.shown();
}

// The limit is the time this test waits for; it leaves the listing and the passing test room
// on a loaded machine under a sanitizer.
TEST(ProcessPerTestMain, EndsAndReportsAChildPastTheTimeLimit) {
    const auto run = runProbe({"--gtest_filter=Hang.Hangs:Probe.First"}, {"VELMORA_TEST_TIMEOUT=10"});
    EXPECT_EQ(run.exitStatus, 1) << run.shown();
    EXPECT_TRUE(run.has("[  FAILED  ] Hang.Hangs (still running after 10 s, ended)\n")) << run.shown();
    EXPECT_TRUE(run.has("[       OK ] Probe.First\n")) << run.shown();
}

TEST(ProcessPerTestMain, RepeatsAndShufflesTheWholeSelection) {
    const auto run = runProbe({"--gtest_filter=Probe.First:Probe.Second:Probe.Third:Probe.Fourth",
                               "--gtest_repeat=3", "--gtest_shuffle", "--gtest_random_seed=7"});
    // Each child ran its one test once (the probe fails otherwise).
    EXPECT_EQ(run.exitStatus, 0) << run.shown();
    EXPECT_TRUE(run.has("seed of 7 ")) << run.shown();
    ASSERT_EQ(run.ran.size(), 3 * fourTests.size()) << run.shown();
    bool reordered = false;
    for (std::size_t round = 0; round < 3; ++round) {
        const std::vector<std::string> order(run.ran.begin() + round * 4, run.ran.begin() + round * 4 + 4);
        EXPECT_TRUE(std::is_permutation(order.begin(), order.end(), fourTests.begin())) << run.shown();
        reordered = reordered || order != fourTests;
    }
    EXPECT_TRUE(reordered) << run.shown();
}

TEST(ProcessPerTestMain, ShardsRunEveryTestOfTheSelectionOnce) {
    const auto statusFile = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/velmora-shard-" +
                            std::to_string(getpid());
    std::multiset<std::string> ran;
    for (const char* index : {"0", "1"}) {
        unlink(statusFile.c_str());
        const auto run = runProbe({"--gtest_filter=Probe.*"}, {"GTEST_TOTAL_SHARDS=2", std::string("GTEST_SHARD_INDEX=") + index,
                                                                 "GTEST_SHARD_STATUS_FILE=" + statusFile});
        EXPECT_EQ(run.exitStatus, 0) << run.shown();
        EXPECT_EQ(access(statusFile.c_str(), F_OK), 0) << "no shard status file";
        EXPECT_EQ(run.ran.size(), 3u) << run.shown();
        ran.insert(run.ran.begin(), run.ran.end());
    }
    unlink(statusFile.c_str());
    EXPECT_EQ(ran, (std::multiset<std::string>{"Probe.First", "Probe.Second", "Probe.Third", "Probe.Fourth", "Probe.Skips",
                                               "Probe.HoldsOnlyTheStandardDescriptors"}));
}

TEST(ProcessPerTestMain, ChildrenHoldOnlyTheStandardDescriptors) {
    const auto run = runProbe({"--gtest_filter=Probe.First:Probe.HoldsOnlyTheStandardDescriptors"});
    EXPECT_EQ(run.exitStatus, 0) << run.shown();
    EXPECT_TRUE(run.has("[       OK ] Probe.HoldsOnlyTheStandardDescriptors\n")) << run.shown();
}

} // namespace

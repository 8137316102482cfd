// The test executables' main. Tests build process-wide objects that are made once per process
// by design (the published application object, the default configuration, the manual dispatch
// clock, the crash reporter's handlers), so every test runs in a process of its own: ctest starts
// one per test, and this main does the same when an executable is run directly over several
// tests, so both give the same answer. Shuffling, repeating and sharding then act on the whole
// selection here; each child runs its one test once. A child still running after
// VELMORA_TEST_TIMEOUT seconds (default 120, as under ctest) is ended and reported as failed.
// A single selected test, a listing or a run with VELMORA_TEST_IN_PROCESS=1 (under a debugger,
// say) stays in this process.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr const char* inProcessVariable = "VELMORA_TEST_IN_PROCESS";
constexpr const char* timeoutVariable = "VELMORA_TEST_TIMEOUT";
constexpr double defaultTimeoutSeconds = 120;

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Whether `arg` is the GoogleTest flag `name` ("filter" matches --gtest_filter=..., -gtest_filter
// and /gtest_filter alike, as GoogleTest reads them).
bool isFlag(const std::string& arg, const std::string& name) {
    const std::size_t start = arg.find_first_not_of("-/");
    if (start == std::string::npos || start == 0 || start > 2) return false;
    const std::string rest = arg.substr(start);
    const std::string flag = "gtest_" + name;
    return rest == flag || startsWith(rest, flag + "=");
}

bool hasArgument(const std::vector<std::string>& args, const std::string& prefix) {
    for (std::size_t i = 1; i < args.size(); ++i)
        if (startsWith(args[i], prefix)) return true;
    return false;
}

bool runsInThisProcess(const std::vector<std::string>& args) {
    if (const char* value = std::getenv(inProcessVariable); value && *value && std::strcmp(value, "0") != 0) return true;
    for (const char* flag : {"--gtest_list_tests", "--help", "-h", "-?", "/?"})
        if (hasArgument(args, flag)) return true;
    return false;
}

// The shard this run is to run, from GoogleTest's sharding variables; none when they are absent
// or not valid (RUN_ALL_TESTS then reports them as GoogleTest does).
struct Shard {
    long total;
    long index;
};
std::optional<Shard> shardFromEnvironment(bool& invalid) {
    const char* total = std::getenv("GTEST_TOTAL_SHARDS");
    const char* index = std::getenv("GTEST_SHARD_INDEX");
    invalid = false;
    if (!total && !index) return std::nullopt;
    char* end = nullptr;
    const long t = total ? std::strtol(total, &end, 10) : -1;
    const bool totalValid = total && *total && !*end;
    const long i = index ? std::strtol(index, &end, 10) : -1;
    const bool indexValid = index && *index && !*end;
    if (!totalValid || !indexValid || t < 1 || i < 0 || i >= t) {
        invalid = true;
        return std::nullopt;
    }
    return Shard{t, i};
}

double timeoutSeconds() {
    if (const char* value = std::getenv(timeoutVariable); value && *value) {
        char* end = nullptr;
        const double seconds = std::strtod(value, &end);
        if (!*end && seconds > 0) return seconds;
    }
    return defaultTimeoutSeconds;
}

struct ChildEnd {
    int status = -1;  // wait status; -1 when the child could not start
    bool timedOut = false;
};

// Waits for the child, at most `limit` seconds; a child still running then is ended.
ChildEnd waitForChild(pid_t pid, double limit) {
    ChildEnd end;
    // Through syscall(): Debian 12's <sys/pidfd.h> declares pidfd_open without C linkage.
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
        for (;;) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                end.timedOut = true;
                break;
            }
            pollfd ready{pidfd, POLLIN, 0};
            const int polled = poll(&ready, 1, static_cast<int>(std::min<long long>(left.count(), 60'000)));
            if (polled > 0) break;
            if (polled < 0 && errno != EINTR) break;  // cannot watch it: wait without a limit
        }
        close(pidfd);
        if (end.timedOut) kill(pid, SIGKILL);
    }
    while (waitpid(pid, &end.status, 0) < 0) {
        if (errno != EINTR) {
            end.status = -1;
            break;
        }
    }
    return end;
}

// Starts this executable with `args`, the in-process marker and no sharding variables (the child
// runs exactly what it is given), and waits for it. With `output`, the child's standard output
// goes to a scratch file and is read into it afterwards: a file, not a pipe, so a process the test
// left running with that output open cannot hold this run up. The scratch file is close-on-exec,
// so only the child's standard output refers to it.
ChildEnd runChild(const std::vector<std::string>& args, std::string* output, double limit) {
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    std::vector<std::string> environment{std::string(inProcessVariable) + "=1"};
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const bool dropped = startsWith(text, std::string(inProcessVariable) + "=") ||
                             startsWith(text, "GTEST_TOTAL_SHARDS=") || startsWith(text, "GTEST_SHARD_INDEX=") ||
                             startsWith(text, "GTEST_SHARD_STATUS_FILE=");
        if (!dropped) environment.push_back(text);
    }
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    int outputFile = -1;
    if (output) {
        const char* directory = std::getenv("TMPDIR");
        std::string path = std::string(directory && *directory ? directory : "/tmp") + "/velmora-test-XXXXXX";
        outputFile = mkostemp(path.data(), O_CLOEXEC);
        if (outputFile < 0) return {};
        unlink(path.c_str());
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outputFile >= 0) posix_spawn_file_actions_adddup2(&actions, outputFile, STDOUT_FILENO);
    std::fflush(nullptr);
    std::cout.flush();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ChildEnd end;
    if (spawned == 0) end = waitForChild(pid, limit);
    if (outputFile >= 0) {
        char buffer[4096];
        ssize_t got = 0;
        off_t offset = 0;
        while ((got = pread(outputFile, buffer, sizeof buffer, offset)) > 0 || (got < 0 && errno == EINTR)) {
            if (got <= 0) continue;
            output->append(buffer, static_cast<std::size_t>(got));
            offset += got;
        }
        close(outputFile);
    }
    return end;
}

// The full names in a --gtest_list_tests listing: "Suite." lines, then indented test names; a
// value-parameterised line carries a "# GetParam() = ..." comment after the name.
std::vector<std::string> listedTests(const std::string& listing, bool withDisabled) {
    std::vector<std::string> names;
    std::istringstream lines(listing);
    std::string line, suite;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        const bool isTest = line[0] == ' ';
        std::istringstream words(line);
        std::string name;
        words >> name;
        if (name.empty()) continue;
        if (!isTest) {
            suite = name;
            continue;
        }
        const bool disabled = startsWith(name, "DISABLED_") || suite.find("DISABLED_") != std::string::npos;
        if (!suite.empty() && (withDisabled || !disabled)) names.push_back(suite + name);
    }
    return names;
}

std::string describe(const ChildEnd& end, double limit) {
    if (end.timedOut) {
        std::ostringstream text;
        text << "still running after " << limit << " s, ended";
        return text.str();
    }
    if (end.status < 0) return "could not start";
    if (WIFSIGNALED(end.status))
        return std::string("killed by signal ") + std::to_string(WTERMSIG(end.status)) + " (" +
               strsignal(WTERMSIG(end.status)) + ")";
    return "exit status " + std::to_string(WEXITSTATUS(end.status));
}

// What a skipped test said about why: the text between its start and its "SKIPPED" line.
std::optional<std::string> skipReport(const std::string& output, const std::string& test) {
    const std::string skipped = "[  SKIPPED ] " + test;
    const std::size_t at = output.find(skipped);
    if (at == std::string::npos) return std::nullopt;
    const std::string run = "[ RUN      ] " + test + "\n";
    const std::size_t start = output.rfind(run, at);
    return start == std::string::npos ? std::string() : output.substr(start + run.size(), at - start - run.size());
}

int runEachInItsOwnProcess(const std::vector<std::string>& args) {
    const double limit = timeoutSeconds();
    // The selection exactly as gtest makes it: the listing honours the filter flag and variable.
    std::vector<std::string> listArgs = args;
    listArgs.emplace_back("--gtest_list_tests");
    std::string listing;
    const ChildEnd listed = runChild(listArgs, &listing, limit);
    if (listed.timedOut || listed.status < 0 || !WIFEXITED(listed.status) || WEXITSTATUS(listed.status) != 0) {
        std::cerr << "Could not list the tests (" << describe(listed, limit) << ")\n";
        return 1;
    }
    const bool withDisabled = GTEST_FLAG_GET(also_run_disabled_tests);
    auto tests = listedTests(listing, withDisabled);

    // A shard takes every total-th test of the selection, counted as gtest counts them.
    bool invalidShard = false;
    if (const auto shard = shardFromEnvironment(invalidShard)) {
        std::vector<std::string> mine;
        for (std::size_t i = 0; i < tests.size(); ++i)
            if (static_cast<long>(i % static_cast<std::size_t>(shard->total)) == shard->index)
                mine.push_back(tests[i]);
        tests = std::move(mine);
        std::cout << "Note: This is test shard " << shard->index + 1 << " of " << shard->total << ".\n";
    }
    if (const char* statusFile = std::getenv("GTEST_SHARD_STATUS_FILE"); statusFile && *statusFile) {
        if (FILE* file = std::fopen(statusFile, "w")) std::fclose(file);
    }

    // Each child gets the caller's flags but its own filter, runs its test once and in place; a
    // report file would be overwritten by every child, so none is written.
    std::vector<std::string> childArgs{args[0]};
    for (std::size_t i = 1; i < args.size(); ++i) {
        bool ours = false;
        for (const char* flag : {"filter", "output", "repeat", "shuffle", "random_seed"}) ours = ours || isFlag(args[i], flag);
        if (!ours) childArgs.push_back(args[i]);
    }
    childArgs.emplace_back("--gtest_repeat=1");
    childArgs.emplace_back("--gtest_shuffle=0");

    const int repeat = GTEST_FLAG_GET(repeat);
    const bool shuffle = GTEST_FLAG_GET(shuffle);
    std::mt19937 random;
    if (shuffle) {
        int seed = GTEST_FLAG_GET(random_seed);
        if (seed == 0)
            seed = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count() %
                                    99'999) +
                   1;
        std::cout << "Note: Randomizing tests' orders with a seed of " << seed << " .\n";
        random.seed(static_cast<std::mt19937::result_type>(seed));
    }

    bool anyFailed = false;
    for (int iteration = 0; repeat < 0 || iteration < repeat; ++iteration) {
        if (repeat != 1) std::cout << "\nRepeating all tests (iteration " << iteration + 1 << ") . . .\n\n";
        if (shuffle) std::shuffle(tests.begin(), tests.end(), random);
        std::cout << "[==========] Running " << tests.size() << " tests, each in a process of its own.\n";
        std::vector<std::string> failed;
        std::vector<std::string> skipped;
        for (const auto& test : tests) {
            std::cout << "[ RUN      ] " << test << std::endl;
            auto testArgs = childArgs;
            testArgs.push_back("--gtest_filter=" + test);
            // A passing test's own report says nothing new; a failing one's is shown whole.
            std::string output;
            const ChildEnd end = runChild(testArgs, &output, limit);
            const bool passed = !end.timedOut && end.status >= 0 && WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0;
            if (!passed) {
                std::cout << output << "[  FAILED  ] " << test << " (" << describe(end, limit) << ")" << std::endl;
                failed.push_back(test);
            } else if (const auto reason = skipReport(output, test)) {
                std::cout << *reason << "[  SKIPPED ] " << test << std::endl;
                skipped.push_back(test);
            } else {
                std::cout << "[       OK ] " << test << std::endl;
            }
        }
        std::cout << "[==========] " << tests.size() << " tests ran.\n";
        std::cout << "[  PASSED  ] " << tests.size() - failed.size() - skipped.size() << " tests.\n";
        if (!skipped.empty()) {
            std::cout << "[  SKIPPED ] " << skipped.size() << " tests, listed below:\n";
            for (const auto& test : skipped) std::cout << "[  SKIPPED ] " << test << "\n";
        }
        if (!failed.empty()) {
            std::cout << "[  FAILED  ] " << failed.size() << " tests, listed below:\n";
            for (const auto& test : failed) std::cout << "[  FAILED  ] " << test << "\n";
            anyFailed = true;
        }
        std::cout.flush();
    }
    return anyFailed ? 1 : 0;
}

// Whether the filter names one test exactly (as ctest's is): no pattern, no list, no exclusion.
bool filterNamesOneTest() {
    const std::string filter = GTEST_FLAG_GET(filter);
    return !filter.empty() && filter.find_first_of("*?:-") == std::string::npos;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv, argv + argc);
    ::testing::InitGoogleMock(&argc, argv);
    bool invalidShard = false;
    shardFromEnvironment(invalidShard);
    if (runsInThisProcess(args) || filterNamesOneTest() || invalidShard) return RUN_ALL_TESTS();
    return runEachInItsOwnProcess(args);
}

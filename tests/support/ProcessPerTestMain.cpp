// The test executables' main. Tests build process-wide objects that are made once per process
// by design (the published application object, the default configuration, the manual dispatch
// clock, the crash reporter's handlers), so every test runs in a process of its own: ctest starts
// one per test, and this main does the same when an executable is run directly over several
// tests, so both give the same answer. A single selected test, a listing, a sharded run or a run
// with VELMORA_TEST_IN_PROCESS=1 (under a debugger, say) stays in this process.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr const char* inProcessVariable = "VELMORA_TEST_IN_PROCESS";

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

bool hasArgument(const std::vector<std::string>& args, const std::string& prefix) {
    for (std::size_t i = 1; i < args.size(); ++i)
        if (startsWith(args[i], prefix)) return true;
    return false;
}

bool runsInThisProcess(const std::vector<std::string>& args) {
    if (const char* value = std::getenv(inProcessVariable); value && *value && std::strcmp(value, "0") != 0) return true;
    if (std::getenv("GTEST_TOTAL_SHARDS")) return true;
    for (const char* flag : {"--gtest_list_tests", "--help", "-h", "-?", "/?"})
        if (hasArgument(args, flag)) return true;
    return false;
}

// Starts this executable with `args` and the in-process marker, waits for it and gives its wait
// status (-1 when it could not start). With `output`, the child's standard output goes to a
// scratch file and is read into it afterwards: a file, not a pipe, so a process the test left
// running with that output open cannot hold this run up.
int runChild(const std::vector<std::string>& args, std::string* output) {
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    std::vector<std::string> environment{std::string(inProcessVariable) + "=1"};
    for (char** entry = environ; *entry; ++entry)
        if (!startsWith(*entry, std::string(inProcessVariable) + "=")) environment.emplace_back(*entry);
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    int outputFile = -1;
    if (output) {
        const char* directory = std::getenv("TMPDIR");
        std::string path = std::string(directory && *directory ? directory : "/tmp") + "/velmora-test-XXXXXX";
        outputFile = mkstemp(path.data());
        if (outputFile < 0) return -1;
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
    int status = -1;
    if (spawned == 0) {
        while (waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR) {
                status = -1;
                break;
            }
        }
    }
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
    return spawned == 0 ? status : -1;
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

std::string describe(int status) {
    if (status < 0) return "could not start";
    if (WIFSIGNALED(status)) return std::string("killed by signal ") + std::to_string(WTERMSIG(status)) + " (" +
                                    strsignal(WTERMSIG(status)) + ")";
    return "exit status " + std::to_string(WEXITSTATUS(status));
}

int runEachInItsOwnProcess(const std::vector<std::string>& args) {
    // The selection exactly as gtest makes it: the listing honours the filter flag and variable.
    std::vector<std::string> listArgs = args;
    listArgs.emplace_back("--gtest_list_tests");
    std::string listing;
    const int listed = runChild(listArgs, &listing);
    if (listed < 0 || !WIFEXITED(listed) || WEXITSTATUS(listed) != 0) {
        std::cerr << "Could not list the tests (" << describe(listed) << ")\n";
        return 1;
    }
    const bool withDisabled = hasArgument(args, "--gtest_also_run_disabled_tests") ||
                              std::getenv("GTEST_ALSO_RUN_DISABLED_TESTS");
    const auto tests = listedTests(listing, withDisabled);

    // Each child gets the caller's flags but its own filter; a report file would be overwritten
    // by every child, so none is written.
    std::vector<std::string> childArgs{args[0]};
    for (std::size_t i = 1; i < args.size(); ++i)
        if (!startsWith(args[i], "--gtest_filter=") && !startsWith(args[i], "--gtest_output="))
            childArgs.push_back(args[i]);

    std::cout << "[==========] Running " << tests.size() << " tests, each in a process of its own.\n";
    std::vector<std::string> failed;
    for (const auto& test : tests) {
        std::cout << "[ RUN      ] " << test << std::endl;
        auto testArgs = childArgs;
        testArgs.push_back("--gtest_filter=" + test);
        // A passing test's own report says nothing new; a failing one's is shown whole.
        std::string output;
        const int status = runChild(testArgs, &output);
        if (status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            std::cout << "[       OK ] " << test << std::endl;
        } else {
            std::cout << output << "[  FAILED  ] " << test << " (" << describe(status) << ")" << std::endl;
            failed.push_back(test);
        }
    }
    std::cout << "[==========] " << tests.size() << " tests ran.\n";
    std::cout << "[  PASSED  ] " << tests.size() - failed.size() << " tests.\n";
    if (!failed.empty()) {
        std::cout << "[  FAILED  ] " << failed.size() << " tests, listed below:\n";
        for (const auto& test : failed) std::cout << "[  FAILED  ] " << test << "\n";
    }
    std::cout.flush();
    return failed.empty() ? 0 : 1;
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
    if (runsInThisProcess(args) || filterNamesOneTest()) return RUN_ALL_TESTS();
    return runEachInItsOwnProcess(args);
}

// Tests for the test main's own tests to run: they report what a child process of that main
// sees. Built with the same main as every test executable; not run by ctest.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

// Each child of the test main runs one test, once.
void countThisTest() {
    static int testsRunHere = 0;
    EXPECT_EQ(++testsRunHere, 1) << "another test (or this one before) ran in this process";
}

TEST(Probe, First) { countThisTest(); }
TEST(Probe, Second) { countThisTest(); }
TEST(Probe, Third) { countThisTest(); }
TEST(Probe, Fourth) { countThisTest(); }

TEST(Probe, Skips) {
    countThisTest();
    GTEST_SKIP() << "nothing to do here";
}

// Standard input, output and error are all a child should hold.
TEST(Probe, HoldsOnlyTheStandardDescriptors) {
    countThisTest();
    DIR* descriptors = opendir("/proc/self/fd");
    ASSERT_NE(descriptors, nullptr);
    while (const dirent* entry = readdir(descriptors)) {
        if (entry->d_name[0] == '.') continue;
        const int fd = std::atoi(entry->d_name);
        if (fd <= STDERR_FILENO || fd == dirfd(descriptors)) continue;
        char target[256] = {};
        const std::string path = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
        ADD_FAILURE() << "descriptor " << fd << " is open: " << (length > 0 ? target : "?");
    }
    closedir(descriptors);
}

// Never ends by itself; only the main's time limit ends it.
TEST(Hang, Hangs) {
    for (;;) pause();
}

} // namespace

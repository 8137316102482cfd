/*
 * Tests ProcessInfo's view of the running process: the argument list exactly as a child process
 * receives it, argv[0] included, replacing that list, the process id, and environment lookups that
 * tell an empty value apart from an absent one.
 */
#include "platform/foundation/ProcessInfo.h"

#include "tests/platform/foundation/ChildProbe.h"
#include "tests/platform/foundation/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

namespace platform {
namespace {

using testing_support::runProbe;
using testing_support::TemporaryDirectory;

TEST(ProcessInfoTest, ArgumentsAreExactlyAsGivenIncludingTheProgramPath) {
    TemporaryDirectory directory;
    std::vector<std::string> arguments{
        "./as-typed/velmora", "--observerPid=12", "",
        "two words",          "-feedurl",         "https://example.com/feed.xml"};
    auto report = runProbe("/proc/self/exe", arguments, directory.file("report"));
    ASSERT_GE(report.size(), 5u);
    EXPECT_EQ(report[4], "pid ok");
    std::vector<std::string> seen;
    for (std::size_t i = 5; i < report.size(); ++i) seen.push_back(report[i].substr(4));
    // Empty strings, embedded spaces and a relative argv[0] must all come back unchanged and in
    // order.
    EXPECT_EQ(seen, arguments);
}

TEST(ProcessInfoTest, SetArgumentsReplacesWhatLaterReadsSee) {
    auto& info = ProcessInfo::processInfo();
    ASSERT_FALSE(info.arguments().empty());
    // setArguments replaces the list on the shared instance that processInfo returns, so later
    // reads in this process see the new list.
    info.setArguments({"/Applications/Velmora.app/Contents/MacOS/velmora_mac_app", "--observerMode"});
    EXPECT_EQ(info.arguments().back(), "--observerMode");
}

TEST(ProcessInfoTest, IdentifierAndEnvironment) {
    auto& info = ProcessInfo::processInfo();
    EXPECT_EQ(info.processIdentifier(), ::getpid());
    ::setenv("VELMORA_TEST_VARIABLE", "", 1);
    EXPECT_EQ(info.environment("VELMORA_TEST_VARIABLE"), ""); // set but empty is not absent
    ::unsetenv("VELMORA_TEST_VARIABLE");
    EXPECT_FALSE(info.environment("VELMORA_TEST_VARIABLE"));
}

} // namespace
} // namespace platform

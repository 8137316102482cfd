/*
 * Table-driven checks of LaunchPath::choose. It turns three inputs into a pair of decisions: the
 * process arguments, the count of other running instances, and whether the instance that launched
 * this one has ended. Going by the row comments, the pair reads as (this instance quits, it acts
 * as observer). Further checks cover whole-argument switch matching in CommandLineOption and the
 * -feedurl override read by defaultFeedURLProvider. Each row is printed and named by its name
 * field, so a failure names the case.
 */
#include "framework/core/app/LaunchPath.h"

#include "framework/core/configuration/ApplicationConfiguration.h"
#include "framework/core/configuration/CommandLineOption.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// One row holds the argument vector including argument zero, the count of other instances, the
// expected pair, and the launcher flag. The launcher flag stays false unless the row sets it.
struct LaunchCase {
    const char* name;
    std::vector<std::string> arguments;
    std::size_t others;
    LaunchPath expected;
    bool launcherEnded = false;
};

// gtest picks up this PrintTo overload for the parameter type, so a failing row prints its name
// rather than raw bytes.
void PrintTo(const LaunchCase& c, std::ostream* os) { *os << c.name; }

class LaunchPathTable : public ::testing::TestWithParam<LaunchCase> {};

TEST_P(LaunchPathTable, ChoosesThePath) {
    const auto& c = GetParam();
    EXPECT_EQ(LaunchPath::choose(c.arguments, c.others, c.launcherEnded), c.expected);
}

const std::string app = "/x/Velmora.app/Contents/MacOS/velmora_mac_app";

// With no others, neither flag is set unless the launcher ended and --observerMode is given. One
// other instance plus the exact switch makes an observer. Two or more others set the quit flag.
// --observerPid alone sets neither flag. A suffix, different case or =value does not count as the
// switch. Argument zero is scanned like the rest, as programPathCounts shows.
INSTANTIATE_TEST_SUITE_P(
    Launch, LaunchPathTable,
    ::testing::Values(
        LaunchCase{"firstStart", {app}, 0, {false, false}},
        LaunchCase{"observerSwitchAlone", {app, "--observerMode"}, 0, {false, false}},
        LaunchCase{"observerOfOne", {app, "--observerMode"}, 1, {false, true}},
        LaunchCase{"relaunchByObserver", {app, "--observerPid=42"}, 1, {false, false}},
        LaunchCase{"thirdInstance", {app}, 2, {true, false}},
        // Quits, yet still watches the first other instance until the request is delivered.
        LaunchCase{"thirdInstanceAsObserver", {app, "--observerMode"}, 2, {true, true}},
        LaunchCase{"manyOthers", {app}, 5, {true, false}},
        LaunchCase{"prefixIsNoSwitch", {app, "--observerModeX"}, 1, {false, false}},
        LaunchCase{"caseMatters", {app, "--observermode"}, 1, {false, false}},
        LaunchCase{"valueIsNoSwitch", {app, "--observerMode=1"}, 1, {false, false}},
        LaunchCase{"programPathCounts", {"--observerMode"}, 1, {false, true}},
        // The main instance that launched this observer died before the count: the observer
        // shows its crash instead of becoming a main instance (which would launch an observer
        // of its own, and so on).
        LaunchCase{"observerWhoseLauncherEnded", {app, "--observerMode"}, 0, {false, true}, true},
        LaunchCase{"relaunchWhoseObserverEnded", {app, "--observerPid=42"}, 0, {false, false}, true},
        LaunchCase{"thirdWhoseLauncherEnded", {app, "--observerMode"}, 2, {true, true}, true}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// isPresent needs an argument equal to the flag in full. A value suffix, a leading space or a
// different case does not match, and an empty vector gives false.
TEST(CommandLineOption, MatchesWholeArgumentsOnly) {
    const std::string flag(CommandLineOption::skipApplicationFolderCheck);
    EXPECT_TRUE(CommandLineOption::isPresent({app, "-a", flag}, flag));
    EXPECT_FALSE(CommandLineOption::isPresent({app, flag + "=YES"}, flag));
    EXPECT_FALSE(CommandLineOption::isPresent({app, " " + flag}, flag));
    EXPECT_FALSE(CommandLineOption::isPresent({app, "--skipapplicationfoldercheck"}, flag));
    EXPECT_FALSE(CommandLineOption::isPresent({}, flag));
}

struct FeedCase {
    const char* name;
    std::vector<std::string> arguments;
    // Empty when the row expects no URL to be found.
    std::optional<std::string> expected;
};

void PrintTo(const FeedCase& c, std::ostream* os) { *os << c.name; }

class FeedURLTable : public ::testing::TestWithParam<FeedCase> {};

TEST_P(FeedURLTable, FindsTheOverride) {
    const auto& c = GetParam();
    auto url = ApplicationConfiguration::defaultFeedURLProvider(c.arguments);
    if (c.expected) {
        ASSERT_TRUE(url);
        EXPECT_EQ(url->absoluteString(), *c.expected);
    } else {
        EXPECT_FALSE(url);
    }
}

// The rows trace the scan: the argument after -feedurl is taken when it parses. A trailing
// -feedurl with no value yields nothing. An unparsable value is skipped for a later -feedurl. The
// first valid value wins. The option name must match case exactly.
INSTANTIATE_TEST_SUITE_P(
    FeedURL, FeedURLTable,
    ::testing::Values(
        FeedCase{"none", {app}, std::nullopt},
        FeedCase{"given", {app, "-feedurl", "https://example.com/feed.xml"}, "https://example.com/feed.xml"},
        FeedCase{"lastArgument", {app, "-feedurl"}, std::nullopt},
        FeedCase{"badThenGood",
                 {app, "-feedurl", "not a url", "-feedurl", "https://example.com/b.xml"},
                 "https://example.com/b.xml"},
        FeedCase{"firstOfTwo",
                 {app, "-feedurl", "https://example.com/a.xml", "-feedurl", "https://example.com/b.xml"},
                 "https://example.com/a.xml"},
        // The option's own text is a valid reference, so a following "-feedurl" is taken as it.
        FeedCase{"optionAsValue", {app, "-feedurl", "-feedurl"}, "-feedurl"},
        FeedCase{"otherCase", {app, "-feedURL", "https://example.com/a.xml"}, std::nullopt}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

} // namespace
} // namespace velmora

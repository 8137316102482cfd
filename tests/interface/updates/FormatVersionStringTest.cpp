// The version texts the updater shows: whole numbers and the application's own short version
// become described builds; everything else stays as it is.
#include "framework/interface/updates/AppcastUpdateManager.h"
#include "tests/interface/updates/UpdateTestEnvironment.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

struct FormatCase {
    const char* name;
    std::string text;
    std::string formatted;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class FormatVersionString : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatVersionString, DescribesBuildsAndKeepsOtherTexts) {
    const auto& c = GetParam();
    // Uses the test bundle's info with no feed entry and the shared application version and stage
    // build.
    EXPECT_EQ(AppcastUpdateManager::formatVersionString(c.text, testing::appInfo(std::nullopt),
                                                        testing::applicationVersion(), testing::stageBuild()),
              c.formatted);
}

INSTANTIATE_TEST_SUITE_P(
    Updates, FormatVersionString,
    ::testing::Values(
        FormatCase{"betaBuild", "52", "1.0.0 beta 3"}, FormatCase{"alphaBuild", "3", "1.0.0 alpha 3"},
        FormatCase{"finalBuild", "105", "1.0.0"}, FormatCase{"plusSign", "+52", "1.0.0 beta 3"},
        FormatCase{"leadingZeros", "0052", "1.0.0 beta 3"},
        FormatCase{"largest", "9223372036854775807", "1.0.0"},
        // The application's own short version stands for its own build.
        FormatCase{"ownShortVersion", "1.0.0", "1.0.0 beta 3"},
        // Not whole numbers by the rule: unchanged.
        FormatCase{"otherVersion", "1.0.1", "1.0.1"}, FormatCase{"empty", "", ""}, FormatCase{"signOnly", "+", "+"},
        FormatCase{"minusOnly", "-", "-"}, FormatCase{"twoSigns", "+-52", "+-52"}, FormatCase{"leadingBlank", " 52", " 52"},
        FormatCase{"trailingBlank", "52 ", "52 "}, FormatCase{"hex", "0x34", "0x34"}, FormatCase{"decimal", "52.0", "52.0"},
        FormatCase{"arabicIndicDigit", "\xd9\xa5", "\xd9\xa5"},
        FormatCase{"tooLarge", "9223372036854775808", "9223372036854775808"},
        FormatCase{"tooSmall", "-9223372036854775809", "-9223372036854775809"},
        FormatCase{"ownShortVersionWithBlank", "1.0.0 ", "1.0.0 "}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(FormatVersionStringRules, AWholeNumberIsABuildEvenWhenItIsTheShortVersion) {
    auto info = testing::appInfo(std::nullopt);
    // The short version "7" is also a whole number, and that rule wins: it is read as build 7, so
    // the result is alpha 7.
    info.set("CFBundleShortVersionString", platform::Value("7"));
    EXPECT_EQ(AppcastUpdateManager::formatVersionString("7", info, testing::applicationVersion(), testing::stageBuild()),
              "1.0.0 alpha 7");
}

TEST(FormatVersionStringRules, WithoutAShortVersionItsTextStaysUnchanged) {
    platform::Dictionary info{{"CFBundleShortVersionString", platform::Value(100)}};
    // With empty info, or with a short version stored as a number instead of text, no short
    // version matches and "1.0.0" stays unchanged.
    EXPECT_EQ(AppcastUpdateManager::formatVersionString("1.0.0", {}, testing::applicationVersion(), testing::stageBuild()),
              "1.0.0");
    EXPECT_EQ(AppcastUpdateManager::formatVersionString("1.0.0", info, testing::applicationVersion(), testing::stageBuild()),
              "1.0.0");
}

TEST(FormatVersionStringRules, NegativeNumbersAreBuildsToo) {
    // "-0" and the smallest 64-bit value are accepted, so the accepted range is the whole signed
    // 64-bit range.
    for (const char* text : {"-1", "-0", "-9223372036854775808"})
        EXPECT_EQ(AppcastUpdateManager::wholeNumber(text).has_value(), true) << text;
    EXPECT_EQ(AppcastUpdateManager::wholeNumber("-9223372036854775808"), INT64_MIN);
    // An explicit plus sign is allowed, so "+0" reads as 0.
    EXPECT_EQ(AppcastUpdateManager::wholeNumber("+0"), 0);
}

} // namespace
} // namespace velmora

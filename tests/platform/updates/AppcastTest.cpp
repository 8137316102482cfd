// Reading appcast XML: what counts as a feed, which items are kept and which is the newest.
#include "platform/updates/Appcast.h"

#include "tests/platform/updates/AppcastServer.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// One refused input: name labels both the generated test and the printed parameter, and xml is the
// text handed to Appcast::parse.
struct RefusedCase {
    const char* name;
    std::string xml;
};

// Lets gtest print a case by its name instead of dumping the struct, which for tooLarge would hold
// a string of maximumSize characters.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class AppcastRefused : public ::testing::TestWithParam<RefusedCase> {};

// A refused parse must give no appcast and also a non-empty failure text, so a caller always has a
// reason to report.
TEST_P(AppcastRefused, GivesNoAppcastWithAReason) {
    const auto result = Appcast::parse(GetParam().xml);
    EXPECT_FALSE(result.appcast);
    EXPECT_FALSE(result.failure.empty());
}

// The last lambda names each test after the case's name. In tooLarge, the rss and channel tags
// around maximumSize spaces push the text past maximumSize, so it must be refused on size alone
// even though it is well-formed.
INSTANTIATE_TEST_SUITE_P(
    Updates, AppcastRefused,
    ::testing::Values(RefusedCase{"empty", ""}, RefusedCase{"notXml", "this is not xml"},
                      RefusedCase{"unclosed", "<rss><channel><item>"},
                      RefusedCase{"html", "<html><body>Not found</body></html>"},
                      RefusedCase{"noChannel", "<rss version=\"2.0\"></rss>"},
                      RefusedCase{"tooLarge", "<rss><channel>" + std::string(Appcast::maximumSize, ' ') + "</channel></rss>"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Five items go in and three come out: items with no version or a blank one are dropped. A version
// is read from an enclosure attribute or a child element, and a version attribute under a prefix
// other than s still counts. Titles and element text are trimmed of spaces.
TEST(Appcast, ReadsVersionsFromTheEnclosureOrTheItem) {
    const auto result = Appcast::parse(R"(<rss xmlns:sparkle="s" xmlns:other="o"><channel>
        <item><title> One </title><enclosure url="https://d.example.com/1.zip" sparkle:version="101"
              sparkle:shortVersionString="1.0.1"/></item>
        <item><title>Two</title><sparkle:version> 102 </sparkle:version><sparkle:releaseNotesLink>https://n.example.com/2</sparkle:releaseNotesLink></item>
        <item><title>Other prefix</title><enclosure other:version="103"/></item>
        <item><title>No version</title><enclosure url="https://d.example.com/x.zip"/></item>
        <item><title>Blank version</title><enclosure sparkle:version="  "/></item>
    </channel></rss>)");
    ASSERT_TRUE(result.appcast) << result.failure;
    const auto& items = result.appcast->items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].title, "One");
    EXPECT_EQ(items[0].versionString, "101");
    EXPECT_EQ(items[0].displayVersionString(), "1.0.1");
    EXPECT_EQ(items[0].fileUrl->absoluteString(), "https://d.example.com/1.zip");
    EXPECT_EQ(items[1].versionString, "102");
    // The second item has no short version string, so its display version falls back to its
    // version string.
    EXPECT_EQ(items[1].displayVersionString(), "102");
    EXPECT_EQ(items[1].releaseNotesUrl->absoluteString(), "https://n.example.com/2");
    EXPECT_EQ(items[2].versionString, "103");
}

TEST(Appcast, NewestItemComparesPartByPart) {
    // 1.10 beats 1.9 and 1.2 only if parts compare as numbers; compared as text, 1.9 would win.
    const auto result = Appcast::parse(velmora::testing::appcastXml({{"1.9", ""}, {"1.10", "x"}, {"1.10.0", "y"}, {"1.2", ""}}));
    ASSERT_TRUE(result.appcast);
    ASSERT_NE(result.appcast->newestItem(), nullptr);
    // "1.10" and "1.10.0" are the same version: the first of them stays.
    EXPECT_EQ(result.appcast->newestItem()->displayVersionString(), "x");
}

// A channel with no item elements is still a feed. newestItem gives nullptr rather than failing,
// so callers must check it before use.
TEST(Appcast, AnEmptyChannelIsAFeedWithoutANewestItem) {
    const auto result = Appcast::parse("<rss><channel><title>t</title></channel></rss>");
    ASSERT_TRUE(result.appcast);
    EXPECT_TRUE(result.appcast->items().empty());
    EXPECT_EQ(result.appcast->newestItem(), nullptr);
}

} // namespace
} // namespace platform

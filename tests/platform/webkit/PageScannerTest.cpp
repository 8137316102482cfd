// Reading a page's HTML: the first frame sources are kept and the rest passed over, as are
// sources too long to be loaded, while the page after them is still read.
#include "platform/webkit/PageScanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

TEST(PageScanner, KeepsTheFirstFrameSourcesOfAPageListingManyAndReadsOnPastThem) {
    std::string html = "<html><head><title>Many</title></head><body><iframe></iframe>";
    for (int i = 0; i < 150'000; ++i) html += "<iframe src=\"/f" + std::to_string(i) + "\"></iframe>";
    html += "<script>var after = 1;</script></body></html>";

    const auto page = PageScanner::scan(html);
    ASSERT_EQ(page.iframeSources.size(), PageScanner::maximumIframeSources);
    EXPECT_EQ(page.iframeSources.front(), "/f0") << "a frame without a source takes no place";
    EXPECT_EQ(page.iframeSources.back(), "/f" + std::to_string(PageScanner::maximumIframeSources - 1));
    EXPECT_EQ(page.scripts, std::vector<std::string>{"var after = 1;"});
    EXPECT_EQ(page.title, "Many");
}

TEST(PageScanner, PassesOverFrameSourcesLongerThanAnyRequestLine) {
    const std::string longest = "/" + std::string(PageScanner::maximumIframeSourceLength - 1, 'a');
    const std::string tooLong = "/" + std::string(PageScanner::maximumIframeSourceLength, 'b');
    const auto page = PageScanner::scan("<iframe src=\"" + tooLong + "\"></iframe><iframe src=\"" + longest +
                                        "\"></iframe><iframe src=\"/next\"></iframe>");
    EXPECT_EQ(page.iframeSources, (std::vector<std::string>{longest, "/next"}));
}

} // namespace
} // namespace platform

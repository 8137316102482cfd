// Reading a page's HTML: the first frame sources are kept and the rest passed over, while the
// page after them is still read.
#include "platform/webkit/PageScanner.h"

#include <gtest/gtest.h>

#include <string>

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

} // namespace
} // namespace platform

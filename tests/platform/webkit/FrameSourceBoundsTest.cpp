// The work a page's frame sources make is bounded however many it lists: every source looked at
// counts toward a frame's children whatever becomes of it, and this computer's interfaces are
// read once for a page and all its frames.
#include "platform/dispatch/DispatchBackend.h"
#include "platform/network/ThisComputerSnapshot.h"
#include "platform/webkit/InMemoryPageLoader.h"
#include "platform/webkit/WebFrame.h"
#include "platform/webkit/WebView.h"
#include "tests/platform/desktop/TraceCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace platform {
namespace {

std::string frames(const std::string& source, std::size_t count) {
    std::string html;
    for (std::size_t i = 0; i < count; ++i) html += "<iframe src=\"" + source + "\"></iframe>";
    return html;
}

class FrameSourceBoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dispatch::useManualBackend();
        view->setPageLoader(loader);
    }
    bool requested(const std::string& url) const {
        return std::count(loader->requested().begin(), loader->requested().end(), url) > 0;
    }

    TraceCapture trace;
    std::shared_ptr<InMemoryPageLoader> loader = std::make_shared<InMemoryPageLoader>();
    std::shared_ptr<WebView> view = std::make_shared<WebView>();
};

TEST_F(FrameSourceBoundsTest, EverySourceLookedAtCountsTowardAFramesChildrenWhateverBecomesOfIt) {
    struct Case {
        std::string kind;
        std::string source;  // relative to https://<host>/page
    };
    const std::vector<Case> cases = {
        {"naming the page itself", "page"},
        {"naming the page itself by address", "https://198.51.100.7/page"},
        {"no URL", "https://[/"},
        {"refused", "http://plain.test/x"},
    };
    // A frame looks at 32 sources; its page's scan keeps more, so the frame's own count is what holds.
    const std::size_t bound = 32;
    for (std::size_t row = 0; row < cases.size(); ++row) {
        for (const std::size_t before : {bound - 1, bound, bound + 8}) {
            const auto& c = cases[row];
            SCOPED_TRACE(c.kind + ", " + std::to_string(before) + " before a frame of its own");
            const std::string origin = row == 1 ? "https://198.51.100.7" : "https://case" + std::to_string(row) + ".test";
            const std::string after = origin + "/after" + std::to_string(before);
            loader->addPage(origin + "/page", frames(c.source, before) + frames(after, 1));
            loader->addPage(after, "after");
            view->mainFrame()->load(UrlRequest(Url::parse(origin + "/page")));
            dispatch::runUntilIdle();
            EXPECT_FALSE(view->isLoading());
            EXPECT_EQ(requested(after), before < bound);
            EXPECT_EQ(view->mainFrame()->childFrames().size(), before < bound ? 1u : 0u);
        }
    }
}

TEST_F(FrameSourceBoundsTest, APageOfAnotherComputerByAddressReadsTheInterfacesOnceForAllItsFrames) {
    // Every page an address of another computer, listing frames that name it and pages at more
    // such addresses.
    loader->addPage("https://198.51.100.7/poll",
                    frames("/poll", 150'000) + frames("https://198.51.100.8/", 1) + frames("https://198.51.100.9/", 1));
    loader->addPage("https://198.51.100.8/", frames("https://198.51.100.8/", 150'000));
    std::string addresses;
    for (int i = 1; i <= 20; ++i) addresses += frames("https://203.0.113." + std::to_string(i) + "/", 1);
    loader->addPage("https://198.51.100.9/", addresses);
    for (int i = 1; i <= 20; ++i) loader->addPage("https://203.0.113." + std::to_string(i) + "/", frames("/", 1000));

    const auto readings = ThisComputerSnapshot::readingsTaken();
    view->mainFrame()->load(UrlRequest(Url::parse("https://198.51.100.7/poll")));
    dispatch::runUntilIdle();
    EXPECT_FALSE(view->isLoading());
    EXPECT_TRUE(trace.contains("page: loaded https://198.51.100.7/poll"));
    EXPECT_EQ(ThisComputerSnapshot::readingsTaken(), readings + 1);
    EXPECT_EQ(loader->requested().size(), 1u) << "the 150,000 sources before them use up the page's count";

    // Its frames alone: two made, twenty more below one of them, none for the sources naming a page.
    loader->addPage("https://198.51.100.7/short", frames("https://198.51.100.8/", 1) + frames("https://198.51.100.9/", 1));
    const auto again = ThisComputerSnapshot::readingsTaken();
    view->mainFrame()->load(UrlRequest(Url::parse("https://198.51.100.7/short")));
    dispatch::runUntilIdle();
    EXPECT_FALSE(view->isLoading());
    ASSERT_EQ(view->mainFrame()->childFrames().size(), 2u);
    EXPECT_TRUE(view->mainFrame()->childFrames()[0]->childFrames().empty());
    EXPECT_EQ(view->mainFrame()->childFrames()[1]->childFrames().size(), 20u);
    EXPECT_EQ(ThisComputerSnapshot::readingsTaken(), again + 1);
}

} // namespace
} // namespace platform

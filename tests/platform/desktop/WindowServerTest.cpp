// The window server: z-order by layer, hit testing, screen choice and the trace of windows.
#include "platform/desktop/WindowServer.h"

#include "platform/desktop/Trace.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

// Display 1 is 1920x1080 at the origin with a third field of 2, and display 2 is 1280x1024 to its
// right. The shared trace is silenced and cleared after capture is turned on, so each test sees
// only its own lines.
class WindowServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.addScreen({1, Rect(0, 0, 1920, 1080), 2});
        server.addScreen({2, Rect(1920, 0, 1280, 1024), 1});
        Trace::shared().setSink([](const std::string&) {});
        Trace::shared().setCapturing(true);
        Trace::shared().clearCaptured();
    }
    void TearDown() override {
        Trace::shared().setCapturing(false);
        Trace::shared().setSink(nullptr);
    }

    // Every window gets owner pid 42; the returned value is the number the server assigned.
    std::uint32_t add(std::int64_t layer, Rect bounds = Rect(0, 0, 100, 100), bool onScreen = true, double alpha = 1) {
        DesktopWindow window;
        window.ownerPid = 42;
        window.ownerName = "Owner";
        window.bounds = bounds;
        window.layer = layer;
        window.onScreen = onScreen;
        window.alpha = alpha;
        return server.addWindow(window);
    }

    // Window numbers in the order windows() lists them, which the tests expect to be front to
    // back.
    std::vector<std::uint32_t> order() const {
        std::vector<std::uint32_t> numbers;
        for (const auto& window : server.windows()) numbers.push_back(window.number);
        return numbers;
    }

    WindowServer server;
};

// Among a, b and d on layer 0 the newest, d, leads, and top on layer 1000 stays ahead of all
// three. orderBack and orderFront move a window only within its layer. Raising b to layer 2000
// puts it ahead of top.
TEST_F(WindowServerTest, HigherLayersStayInFrontAndNewWindowsLeadTheirLayer) {
    const auto a = add(0), b = add(0), top = add(1000), d = add(0);
    EXPECT_EQ(order(), (std::vector<std::uint32_t>{top, d, b, a}));

    server.orderBack(d);
    EXPECT_EQ(order(), (std::vector<std::uint32_t>{top, b, a, d}));
    server.orderFront(a);
    EXPECT_EQ(order(), (std::vector<std::uint32_t>{top, a, b, d}));
    // Changing the layer moves the window among the layers.
    server.updateWindow(b, [](DesktopWindow& w) { w.layer = 2000; });
    EXPECT_EQ(order(), (std::vector<std::uint32_t>{b, top, a, d}));
}

// The requested number 500 is granted the first time; asking for it again yields a different
// number. Removing an already removed window returns false.
TEST_F(WindowServerTest, NumbersAreUniqueEvenWhenOneIsAskedForTwice) {
    DesktopWindow window;
    window.number = 500;
    const auto first = server.addWindow(window);
    const auto second = server.addWindow(window);
    EXPECT_EQ(first, 500u);
    EXPECT_NE(second, first);
    EXPECT_TRUE(server.removeWindow(first));
    EXPECT_FALSE(server.removeWindow(first));
    EXPECT_TRUE(server.window(second));
}

// The two windows added later lie in front, but the hidden one and the one with alpha 0 are
// skipped, so the hit falls through to below. The point at x 200 misses, so a window's right edge
// is exclusive.
TEST_F(WindowServerTest, HitTestingSkipsHiddenAndTransparentWindows) {
    const auto below = add(0, Rect(0, 0, 200, 200));
    add(0, Rect(0, 0, 200, 200), /*onScreen=*/false);
    add(0, Rect(0, 0, 200, 200), true, /*alpha=*/0);
    auto hit = server.windowAt({50, 50});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->number, below);
    EXPECT_FALSE(server.windowAt({200, 50}));  // the right edge is outside
}

// The screen with the largest overlap wins. Rect(1820, 0, 200, 100) has 100 pixels of width on
// each screen, and the tie goes to display 2. Rect(1800, …) has 120 on display 1 against 80 on
// display 2. A rect touching neither screen ties at zero and also gets display 2. With no screens,
// nothing is returned.
TEST_F(WindowServerTest, ScreenHoldingTheLargestPartWinsAndTiesGoToTheLaterScreen) {
    EXPECT_EQ(server.screenContaining(Rect(2000, 10, 100, 100))->displayId, 2u);
    EXPECT_EQ(server.screenContaining(Rect(1820, 0, 200, 100))->displayId, 2u);  // half on each
    EXPECT_EQ(server.screenContaining(Rect(1800, 0, 200, 100))->displayId, 1u);
    EXPECT_EQ(server.screenContaining(Rect(-5000, -5000, 10, 10))->displayId, 2u);
    WindowServer empty;
    EXPECT_FALSE(empty.screenContaining(Rect(0, 0, 10, 10)));
}

TEST_F(WindowServerTest, OpeningChangingAndClosingAreTraced) {
    DesktopWindow window;
    window.ownerName = "Keynote";
    window.name = "Deck.key";
    window.bounds = Rect(1920, 0, 1280, 1024);
    window.content = "slide 1";
    const auto number = server.addWindow(window);
    server.updateWindow(number, [](DesktopWindow& w) { w.content = "slide 2"; });
    server.updateWindow(number, [](DesktopWindow& w) { w.onScreen = false; });
    // Only three lines are expected: opening, the content change and hiding. Removing a window
    // that is already hidden adds no line.
    server.removeWindow(number);  // hidden: nothing more a person sees

    const std::string label = "#" + std::to_string(number) + " of Keynote \"Deck.key\"";
    const auto lines = Trace::shared().capturedLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("window: opened " + label + " on screen 2 at (1920, 0, 1280, 1024) showing slide 1"),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("window: " + label + " now showing slide 2"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("window: hidden " + label), std::string::npos) << lines[2];
}

TEST_F(WindowServerTest, ScreensKeepTheirOrderAndIdentifiers) {
    // Asking for display id 0 gets the next free id, 3. Display 1's pixel width is its width times
    // its third field: 1920 × 2 = 3840.
    EXPECT_EQ(server.addScreen({0, Rect(3200, 0, 800, 600), 1}), 3u);
    auto screens = server.screens();
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_EQ(screens[0].displayId, 1u);
    EXPECT_EQ(screens[0].pixelWidth(), 3840u);
    EXPECT_TRUE(server.removeScreen(2));
    EXPECT_FALSE(server.screen(2));
}

}  // namespace
}  // namespace platform

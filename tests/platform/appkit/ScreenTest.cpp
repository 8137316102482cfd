/*
 * Tests how screens reported by the simulated window server become frames flipped against the main
 * screen's height, how display and screen rectangles convert, and that an empty desktop has no
 * screens.
 */
#include "platform/appkit/Screen.h"

#include "AppkitTestEnvironment.h"

#include <gtest/gtest.h>

namespace platform::testing {
namespace {

class ScreenTest : public AppkitTest {};

// Flipping uses the main screen's height 1080: y -200 with height 1024 gives 1080 + 200 - 1024 =
// 256, and y 1080 with height 768 gives 1080 - 1080 - 768 = -768.
TEST_F(ScreenTest, FramesAreFlippedAgainstTheMainScreen) {
    // A second display above and right of the main one, a third below it.
    desktop->windowServer().addScreen({7, Rect(1920, -200, 1280, 1024), 2});
    desktop->windowServer().addScreen({9, Rect(0, 1080, 1024, 768), 1});
    const auto screens = Screen::screens();
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_EQ(screens[0]->frame(), Rect(0, 0, 1920, 1080));
    EXPECT_EQ(screens[1]->frame(), Rect(1920, 256, 1280, 1024));
    EXPECT_EQ(screens[2]->frame(), Rect(0, -768, 1024, 768));
    EXPECT_EQ(screens[0]->deviceDescription().get(Screen::screenNumberKey).intValue(), 1);
    EXPECT_EQ(screens[1]->deviceDescription().get("NSScreenNumber").intValue(), 7);
    EXPECT_EQ(screens[2]->deviceDescription().get("NSScreenNumber").intValue(), 9);
    EXPECT_EQ(Screen::mainScreen()->displayID(), 1u);
}

// 1080 - 50 - 100 = 930; the same formula applied to 930 gives 50 back.
TEST_F(ScreenTest, ConversionIsItsOwnInverse) {
    const Rect display(300, 50, 200, 100);
    const Rect screen = Screen::screenRectFromDisplayRect(display, 1080);
    EXPECT_EQ(screen, Rect(300, 930, 200, 100));
    EXPECT_EQ(Screen::displayRectFromScreenRect(screen, 1080), display);
}

TEST_F(ScreenTest, NoDisplaysNoScreens) {
    Desktop::install(Desktop::make());
    EXPECT_TRUE(Screen::screens().empty());
    EXPECT_EQ(Screen::mainScreen(), nullptr);
}

} // namespace
} // namespace platform::testing

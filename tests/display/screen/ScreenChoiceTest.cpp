// The screen of a window on the headless desktop: three screens whose display identifiers (7, 3,
// 5) differ from their places in the list, main screen first.
//
//   +--------+--------+
//   |   7    |   3    |     7: (0, 0, 1920, 1080)      3: (1920, 0, 1920, 1080)
//   +--------+--------+     5: (0, 1080, 1920, 1080), below the main screen
//   |   5    |
//   +--------+
#include "framework/display/screen/ScreenChoice.h"
#include "framework/display/screen/ScreenDisplay.h"
#include "platform/desktop/Desktop.h"
#include "tests/support/FakeLogger.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace velmora {
namespace {

// Stub window whose only varying input is its bounds; layer, number and name are fixed, so the
// screen that display() picks depends only on these bounds and on the installed desktop.
class Window final : public ApplicationWindowProtocol {
public:
    explicit Window(platform::Rect bounds) : bounds_(bounds) {}
    platform::Rect bounds() const override { return bounds_; }
    std::int64_t layer() const override { return 0; }
    const std::string& name() const override { return name_; }
    std::int64_t number() const override { return 1; }

private:
    platform::Rect bounds_;
    std::string name_ = "Slide Show";
};

// Host that hands ScreenChoice a FakeLogger so the test can read the logged records; it has no
// change handler and reports the poll window set as closed.
class LoggingHost final : public PresentationHostProtocol {
public:
    std::shared_ptr<const LoggerProtocol> logger() const override { return log; }
    std::shared_ptr<PresentationChangeEventHandlerProtocol> presentationChangeEventHandler() const override {
        return nullptr;
    }
    bool isPollWindowSetOpen() const override { return false; }

    // Shared by the host and the test: the test reads the records after display() has run.
    std::shared_ptr<testing::FakeLogger> log = std::make_shared<testing::FakeLogger>();
};

// Screens are added in the order 7, 3, 5, which is the list order that ties fall back on; the last
// field is the scale, 2 for screen 5.
std::shared_ptr<platform::Desktop> threeScreens() {
    auto desktop = platform::Desktop::make();
    desktop->windowServer().addScreen({7, platform::Rect(0, 0, 1920, 1080), 1});
    desktop->windowServer().addScreen({3, platform::Rect(1920, 0, 1920, 1080), 1});
    desktop->windowServer().addScreen({5, platform::Rect(0, 1080, 1920, 1080), 2});
    return desktop;
}

class ScreenChoiceTest : public ::testing::Test {
protected:
    // Clears the global desktop so that no test sees the screens installed by another.
    void TearDown() override { platform::Desktop::install(nullptr); }
};

// One row of the table; withScreens false installs a desktop without any screens.
struct ScreenCase {
    const char* label;
    bool withScreens;
    platform::Rect bounds;
    std::optional<std::uint32_t> expected;  // none: no screen at all
};

// Makes gtest print the label instead of the raw bytes of the struct when a row fails.
void PrintTo(const ScreenCase& screenCase, std::ostream* out) { *out << screenCase.label; }

class ScreenChoiceTable : public ScreenChoiceTest, public ::testing::WithParamInterface<ScreenCase> {};

// Areas are compared per screen: bounds (1500, 100, 800, 600) give 420 columns on 7 and 380 on 3,
// so 7 wins. Bounds (1520, ...) give 400 columns on each, and the tie goes to 3. Across the lower
// edge, 300 rows fall on 7 and 300 on 5, giving 5. When every area is 0, all screens tie and the
// last one, 5, wins.
TEST_P(ScreenChoiceTable, LargestPartWinsLaterScreenOnTies) {
    platform::Desktop::install(GetParam().withScreens ? threeScreens() : platform::Desktop::make());
    const Window window(GetParam().bounds);
    const auto display = window.display();
    if (!GetParam().expected) {
        EXPECT_EQ(display, nullptr);
        return;
    }
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->displayId(), *GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ScreenChoiceTable,
    ::testing::Values(
        // The identifier is the screen's "NSScreenNumber" (3), not its place in the list (1).
        ScreenCase{"WhollyOnTheSecondScreen", true, platform::Rect(2000, 100, 800, 600), 3u},
        ScreenCase{"StraddlingMostlyOnTheMainScreen", true, platform::Rect(1500, 100, 800, 600), 7u},
        ScreenCase{"StraddlingMostlyOnTheSecondScreen", true, platform::Rect(1700, 100, 800, 600), 3u},
        ScreenCase{"ExactlyHalfGivesTheLaterScreen", true, platform::Rect(1520, 100, 800, 600), 3u},
        ScreenCase{"ExactlyHalfAcrossTheLowerEdge", true, platform::Rect(100, 780, 800, 600), 5u},
        ScreenCase{"OutsideEveryScreenGivesTheLastScreen", true, platform::Rect(9000, 9000, 100, 100), 5u},
        // Touching the second screen's right edge holds none of it: all areas are 0.
        ScreenCase{"TouchingAnEdgeCountsForNothing", true, platform::Rect(3840, 500, 100, 100), 5u},
        ScreenCase{"OnePixelColumnInsideIsEnough", true, platform::Rect(3839, 500, 100, 100), 3u},
        ScreenCase{"NoScreen", false, platform::Rect(0, 0, 800, 600), std::nullopt}),
    [](const auto& test) { return std::string(test.param.label); });

// The bounds only touch screen 3, so every area is 0, and a stable ascending sort keeps the system
// order 7, 3, 5.
TEST_F(ScreenChoiceTest, IntersectionsAscendByAreaKeepingTheSystemsOrder) {
    platform::Desktop::install(threeScreens());
    const auto sorted = ScreenChoice::sortedScreenIntersections(platform::Rect(3840, 500, 100, 100));
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted[0].screen->displayId(), 7u);
    EXPECT_EQ(sorted[1].screen->displayId(), 3u);
    // Screen 3 spans x from 1920 to 3840, so the touching edge yields a zero-width rectangle
    // rather than no intersection.
    EXPECT_EQ(sorted[1].intersection, platform::Rect(3840, 500, 0, 100)) << "the shared edge";
    EXPECT_EQ(sorted[1].area(), 0.0);
    EXPECT_EQ(sorted[2].screen->displayId(), 5u);
}

// The window lies wholly inside screen 5 (y from 1080 to 2160). Its flipped origin is 1080 - (1080
// + 1080) = -1080.
TEST_F(ScreenChoiceTest, ChosenScreenHasItsScreenSpaceFrameAndAFreshCapture) {
    auto desktop = threeScreens();
    platform::Desktop::install(desktop);
    const auto display = Window(platform::Rect(100, 1200, 400, 300)).display();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->displayId(), 5u);
    EXPECT_EQ(display->frame(), platform::Rect(0, -1080, 1920, 1080)) << "y grows upward from the main screen";

    // A size of 3840 by 2160 is 1920 by 1080 at screen 5's scale of 2.
    const auto black = display->image();
    ASSERT_NE(black, nullptr);
    EXPECT_EQ(black->width(), 3840) << "pixels at the screen's scale of 2";
    EXPECT_EQ(black->height(), 2160);

    // The white window is added after the first capture. Reading image() again shows it, so the
    // display does not keep its first picture.
    platform::DesktopWindow shown;
    shown.bounds = platform::Rect(0, 1080, 1920, 1080);
    shown.name = "white";
    desktop->windowServer().addWindow(shown);
    const auto white = display->image();
    ASSERT_NE(white, nullptr);
    const auto* capture = dynamic_cast<const DisplayImageAdapter*>(white.get());
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->capture()->pixel(0, 0), platform::Rgba::opaque(255, 255, 255)) << "every read captures anew";
}

// Both tied screens have 400 × 600 = 240000. Screen 5 has no intersection and sorts first with
// area 0. Screen 7 precedes 3 in system order, and the later one, 3, is chosen.
TEST_F(ScreenChoiceTest, LogsTheBoundsAndTheSortedScreensAlsoWithoutScreens) {
    platform::Desktop::install(threeScreens());
    auto host = std::make_shared<LoggingHost>();
    const Window window(platform::Rect(1520, 100, 800, 600));
    const auto display = ScreenChoice(host).display(window);
    ASSERT_NE(display, nullptr);
    auto records = host->log->records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].level, LogLevel::debug);
    EXPECT_EQ(records[0].sender, "Window");
    EXPECT_EQ(records[0].message, "application window screen: (1520, 100, 800, 600)");
    EXPECT_EQ(records[1].message,
              "screens sorted by area: [screen 5 none area 0, "
              "screen 7 (1520, 100, 400, 600) area 240000, screen 3 (1920, 100, 400, 600) area 240000]");

    // An empty desktop still yields both records, with an empty list, and a null display.
    platform::Desktop::install(platform::Desktop::make());
    auto empty = std::make_shared<LoggingHost>();
    EXPECT_EQ(ScreenChoice(empty).display(window), nullptr);
    records = empty->log->records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].message, "screens sorted by area: []");
}

} // namespace
} // namespace velmora

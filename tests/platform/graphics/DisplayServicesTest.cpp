/*
 * Checks display bounds and screen capture on a fake desktop. The fixture adds two screens, and
 * each test adds windows and reads back `displayBounds` or `displayCreateImage`. Captures are
 * checked pixel by pixel for stacking order, hidden windows, clipping to the screen, alpha
 * blending and the second screen's pixel scale. An unknown display id gives the zero rectangle or
 * no image.
 */
#include "platform/graphics/DisplayServices.h"

#include "tests/platform/graphics/DesktopFixture.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

constexpr Rgba red = Rgba::opaque(255, 0, 0);
constexpr Rgba blue = Rgba::opaque(0, 0, 255);
constexpr Rgba black = Rgba::opaque(0, 0, 0);

class DisplayServicesTest : public DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        mainDisplay = desktop->windowServer().addScreen({7, Rect(0, 0, 100, 50), 1});
        // This screen's last field is 2, and its capture is 60x40 pixels for 30x20 points, so each
        // point here covers 2x2 pixels.
        secondDisplay = desktop->windowServer().addScreen({3, Rect(100, -10, 30, 20), 2});
    }
    std::uint32_t mainDisplay = 0, secondDisplay = 0;
};

TEST_F(DisplayServicesTest, BoundsAreInTheGlobalDisplaySpace) {
    EXPECT_EQ(displayBounds(mainDisplay), Rect(0, 0, 100, 50));
    EXPECT_EQ(displayBounds(secondDisplay), Rect(100, -10, 30, 20));
    // Id 42 matches neither screen, so the result is `Rect()`, the zero rectangle at the origin;
    // RectTest shows that this is not `Rect::null()`.
    EXPECT_EQ(displayBounds(42), Rect());
}

TEST_F(DisplayServicesTest, CaptureComposesWindowsBackToFrontOverBlack) {
    addWindow(5000001, Rect(0, 0, 60, 50), "back", DesktopPicture::solid(red));
    addWindow(5000002, Rect(40, 10, 100, 10), "front", DesktopPicture::solid(blue));
    // The hidden window is blue and covers the whole screen, yet pixel (0, 0) stays red, so a
    // window passed `false` here is left out of the capture.
    addWindow(5000003, Rect(0, 0, 100, 50), "hidden", DesktopPicture::solid(blue), 0, false);
    auto capture = displayCreateImage(mainDisplay);
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->width(), 100u);
    EXPECT_EQ(capture->height(), 50u);
    // 100 pixels of 4 bytes give 400 bytes; 6 rows of 64 bytes hold only 384, so the row is padded
    // to 7 x 64 = 448.
    EXPECT_EQ(capture->bytesPerRow(), 448u);  // 400 bytes padded to a multiple of 64
    EXPECT_EQ(capture->pixel(0, 0), red);
    EXPECT_EQ(capture->pixel(45, 15), blue);  // the front window covers the back one
    // The front window spans x 40..140, past the 100-point screen, and is clipped at its edge.
    EXPECT_EQ(capture->pixel(99, 15), blue);
    // Row 25 lies below the front window's rows 10..20, so the back window shows through.
    EXPECT_EQ(capture->pixel(45, 25), red);
    // x 70 is right of the back window's 0..60 and row 40 is below the front window, so only the
    // black background is left.
    EXPECT_EQ(capture->pixel(70, 40), black);
}

TEST_F(DisplayServicesTest, CaptureOfAScaledSecondDisplay) {
    addWindow(5000001, Rect(90, -10, 20, 10), "straddling", DesktopPicture::solid(red));
    auto capture = displayCreateImage(secondDisplay);
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->width(), 60u);
    EXPECT_EQ(capture->height(), 40u);
    EXPECT_EQ(capture->bytesPerRow() % kCaptureRowAlignment, 0u);
    EXPECT_EQ(capture->pixel(19, 19), red);  // (100..110, -10..0) in points, 2 pixels each
    // Pixel x 20 is point 110, just past the window's right edge at 90 + 20.
    EXPECT_EQ(capture->pixel(20, 0), black);
    EXPECT_EQ(capture->pixel(0, 20), black);
}

TEST_F(DisplayServicesTest, TransparentWindowIsBlendedByItsAlpha) {
    addWindow(5000001, Rect(0, 0, 100, 50), "faded", DesktopPicture::solid(Rgba::opaque(200, 200, 200)), 0, true, 0.5);
    auto capture = displayCreateImage(mainDisplay);
    ASSERT_NE(capture, nullptr);
    // Half of 200 over the black background gives 0.5 x 200 + 0.5 x 0 = 100 in each channel.
    EXPECT_EQ(capture->pixel(50, 25), Rgba::opaque(100, 100, 100));
}

TEST_F(DisplayServicesTest, UnknownDisplayHasNoCapture) { EXPECT_EQ(displayCreateImage(42), nullptr); }

} // namespace
} // namespace platform

/*
 * Tests BitmapImage, a premultiplied RGBA pixel buffer with four bytes per pixel and a row length
 * that may exceed its width. Pixels start transparent, fill clips to the image, and draw stretches
 * a source over a target rectangle and composites it over what is there.
 */
#include "platform/graphics/BitmapImage.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

constexpr Rgba red = Rgba::opaque(255, 0, 0);
constexpr Rgba blue = Rgba::opaque(0, 0, 255);

TEST(BitmapImageTest, KeepsItsOwnRowLengthAndStartsTransparent) {
    BitmapImage image(3, 2, 64);
    EXPECT_EQ(image.bytesPerRow(), 64u);
    EXPECT_EQ(image.pixel(2, 1), Rgba{});
    image.setPixel(2, 1, red);
    // Pixel (2, 1) starts at byte 2 × 4 = 8 of row 1, and its first byte is red; through data()
    // that is 64 + 8.
    EXPECT_EQ(image.row(1)[8], 255);
    EXPECT_EQ(image.data()[64 + 8], 255);
    EXPECT_EQ(image.pixel(2, 1), red);
}

// Five pixels need 5 × 4 = 20 bytes, so the asked-for 3 is widened.
TEST(BitmapImageTest, ShortRowLengthIsWidenedToFitTheRow) { EXPECT_EQ(BitmapImage(5, 1, 3).bytesPerRow(), 20u); }

TEST(BitmapImageTest, FillIsClipped) {
    BitmapImage image(4, 4);
    // x from −2 with width 4 clips to columns 0 and 1, and y from 2 with height 10 clips to rows 2
    // and 3.
    image.fill(-2, 2, 4, 10, red);
    EXPECT_EQ(image.pixel(0, 2), red);
    EXPECT_EQ(image.pixel(1, 3), red);
    EXPECT_EQ(image.pixel(2, 3), Rgba{});
    EXPECT_EQ(image.pixel(0, 1), Rgba{});
}

TEST(BitmapImageTest, DrawStretchesAndCompositesOver) {
    BitmapImage source(2, 1);
    source.setPixel(0, 0, red);
    source.setPixel(1, 0, Rgba{0, 0, 0, 0});
    BitmapImage target(4, 2);
    target.fill(blue);
    // The 2 × 1 source stretched to 4 × 2 gives each source pixel a 2 × 2 block of the target.
    target.draw(source, 0, 0, 4, 2);
    EXPECT_EQ(target.pixel(0, 0), red);
    EXPECT_EQ(target.pixel(1, 1), red);
    EXPECT_EQ(target.pixel(2, 0), blue);  // transparent source keeps what was there
    EXPECT_EQ(target.pixel(3, 1), blue);
}

TEST(BitmapImageTest, HalfTransparentSourceBlends) {
    BitmapImage source(1, 1);
    source.setPixel(0, 0, Rgba{128, 128, 128, 128});  // premultiplied 50% white
    BitmapImage target(1, 1);
    target.fill(Rgba::opaque(0, 0, 0));
    target.draw(source, 0, 0, 1, 1);
    // Each colour channel is 128 + 0 and alpha is 128 + 255 × 127 / 255 = 255.
    EXPECT_EQ(target.pixel(0, 0), (Rgba{128, 128, 128, 255}));
}

} // namespace
} // namespace platform

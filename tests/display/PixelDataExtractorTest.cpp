/*
 * Checks that PixelDataExtractor turns a picture into one grey byte per pixel. The bytes are laid
 * out in rows as long as the picture's own bytesPerRow, with the rest of each row zero. It returns
 * nothing for a picture with no rows, no bitmap at all, or a stored layout a grey context cannot
 * take.
 */
#include "framework/display/PixelDataExtractor.h"

#include <gtest/gtest.h>

#include <memory>

namespace velmora {
namespace {

using platform::BitmapImage;
using platform::Rgba;

TEST(PixelDataExtractorTest, OneGreyBytePerPixelInRowsOfThePicturesOwnLength) {
    auto bitmap = std::make_shared<BitmapImage>(2, 2, 12);
    bitmap->setPixel(0, 0, Rgba::opaque(255, 255, 255));
    bitmap->setPixel(1, 0, Rgba::opaque(255, 0, 0));
    bitmap->setPixel(0, 1, Rgba::opaque(0, 255, 0));
    bitmap->setPixel(1, 1, Rgba{0, 0, 0, 0});
    const auto bytes = PixelDataExtractor().extract(BitmapImageAdapter(bitmap));
    // Each row holds two grey bytes, then ten zero bytes to fill the 12-byte row: white gives 255,
    // red 76, green 150 and transparent black 0.
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{255, 76, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                                150, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// A picture whose stored layout a grey context cannot take.
class SixteenBitImage final : public Image {
public:
    std::int64_t height() const override { return 2; }
    platform::FilterImage ciImage() const override { return {}; }
    std::int64_t width() const override { return 1; }
    std::int64_t bitsPerComponent() const override { return 16; }
    std::int64_t bytesPerRow() const override { return 8; }
    void drawTo(platform::BitmapContext&) const override {}
};

TEST(PixelDataExtractorTest, NothingForPicturesWithoutPixelsOrWithoutAGreyContext) {
    EXPECT_TRUE(PixelDataExtractor().extract(SixteenBitImage()).empty());
    EXPECT_TRUE(PixelDataExtractor().extract(BitmapImageAdapter(std::make_shared<BitmapImage>(3, 0))).empty());
    EXPECT_TRUE(PixelDataExtractor().extract(BitmapImageAdapter(nullptr)).empty());
}

} // namespace
} // namespace velmora

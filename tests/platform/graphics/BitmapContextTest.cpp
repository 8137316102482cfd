/*
 * Tests BitmapContext, which draws a BitmapImage into caller-owned grey bytes. luma turns RGB into
 * one grey byte, and create refuses layouts that the buffer or format cannot serve. drawImage
 * composites the picture over the bytes already there, inside a rectangle given in context
 * coordinates, where y = 0 is the last row of bytes.
 */
#include "platform/graphics/BitmapContext.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

TEST(BitmapContextTest, LumaWeightsKeepWhiteAndBlackExact) {
    EXPECT_EQ(BitmapContext::luma(255, 255, 255), 255);
    EXPECT_EQ(BitmapContext::luma(0, 0, 0), 0);
    // 255 × 0.299 = 76.2 gives 76; green 149.7 gives 150 and blue 29.1 gives 29, and the three
    // weights add up to 1, so white stays 255.
    EXPECT_EQ(BitmapContext::luma(255, 0, 0), 76);   // 0.299
    EXPECT_EQ(BitmapContext::luma(0, 255, 0), 150);  // 0.587
    EXPECT_EQ(BitmapContext::luma(0, 0, 255), 29);   // 0.114
}

struct CreateCase {
    const char* name;
    std::size_t bytes;
    std::size_t width;
    std::size_t height;
    std::size_t bitsPerComponent;
    std::size_t bytesPerRow;
    std::uint32_t bitmapInfo;
};
void PrintTo(const CreateCase& c, std::ostream* os) { *os << c.name; }


class BitmapContextRefusedTest : public ::testing::TestWithParam<CreateCase> {};

TEST_P(BitmapContextRefusedTest, GivesNone) {
    const auto& c = GetParam();
    std::vector<std::uint8_t> bytes(c.bytes);
    EXPECT_EQ(BitmapContext::create(bytes, c.width, c.height, c.bitsPerComponent, c.bytesPerRow,
                                    ColorSpace::deviceGray, c.bitmapInfo),
              nullptr);
}

// Refused in turn: zero height, zero width, 16 bits per component, 4-byte rows for 8 pixels, 63
// bytes where 4 rows × 16 need 64, and bitmap info 1 rather than kBitmapAlphaNone.
INSTANTIATE_TEST_SUITE_P(Cases, BitmapContextRefusedTest,
                         ::testing::Values(CreateCase{"noRows", 0, 1, 0, 8, 16, 0},
                                           CreateCase{"noColumns", 16, 0, 1, 8, 16, 0},
                                           CreateCase{"sixteenBits", 64, 1, 4, 16, 16, 0},
                                           CreateCase{"rowShorterThanWidth", 64, 8, 4, 8, 4, 0},
                                           CreateCase{"bytesTooFew", 63, 1, 4, 8, 16, 0},
                                           CreateCase{"withAlpha", 64, 1, 4, 8, 16, 1}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(BitmapContextTest, DrawsGreyIntoTheFirstBytesOfEachRowAndLeavesPaddingZero) {
    BitmapImage image(1, 2, 16);
    image.setPixel(0, 0, Rgba::opaque(255, 0, 0));  // top row
    image.setPixel(0, 1, Rgba::opaque(255, 255, 255));
    std::vector<std::uint8_t> bytes(2 * 16, 0);
    // Rows are 16 bytes for a 1-pixel width, so bytes 1 to 15 of each row are padding.
    auto context = BitmapContext::create(bytes, 1, 2, 8, 16, ColorSpace::deviceGray, kBitmapAlphaNone);
    ASSERT_NE(context, nullptr);
    context->drawImage(Rect(0, 0, 1, 2), image);
    std::vector<std::uint8_t> expected(32, 0);
    expected[0] = 76;  // the picture's top row is the first row of bytes
    expected[16] = 255;
    EXPECT_EQ(bytes, expected);
}

TEST(BitmapContextTest, CompositesOverWhatTheBytesHold) {
    BitmapImage image(1, 1);
    image.setPixel(0, 0, Rgba{0, 0, 0, 128});  // half-transparent black
    std::vector<std::uint8_t> bytes{200};
    auto context = BitmapContext::create(bytes, 1, 1, 8, 1, ColorSpace::deviceGray, kBitmapAlphaNone);
    ASSERT_NE(context, nullptr);
    context->drawImage(Rect(0, 0, 1, 1), image);
    // Premultiplied black at alpha 128 leaves 200 × (255 − 128) / 255 = 99.6, rounded to 100.
    EXPECT_EQ(bytes[0], 100);
}

TEST(BitmapContextTest, DrawsOnlyInsideTheRectangleInContextSpace) {
    BitmapImage image(1, 1);
    image.fill(Rgba::opaque(255, 255, 255));
    std::vector<std::uint8_t> bytes(4, 0);
    auto context = BitmapContext::create(bytes, 2, 2, 8, 2, ColorSpace::deviceGray, kBitmapAlphaNone);
    ASSERT_NE(context, nullptr);
    context->drawImage(Rect(1, 0, 1, 1), image);  // bottom-right pixel
    // Index 3 is row 1, column 1 of the bytes, so context y = 0 lands in the last row.
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0, 0, 0, 255}));
}

} // namespace
} // namespace platform

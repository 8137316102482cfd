/*
 * Checks how ImageComparer scores two pictures. Only their first pixel column counts, and the
 * shorter picture is stretched to the taller one's height. A picture without pixels scores
 * infinity, and otherwise the score is ten times the mean of the grey bytes its extractor returns,
 * squared. Pictures come from filled colour bands or from pseudo-random noise wrapped by
 * BitmapImageAdapter. A mock extractor fixes the bytes so the formula can be checked by hand.
 */
#include "framework/display/ImageComparer.h"

#include "platform/graphics/FilterContext.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace velmora {
namespace {

using platform::BitmapImage;
using platform::Rgba;

constexpr Rgba black = Rgba::opaque(0, 0, 0);
constexpr Rgba white = Rgba::opaque(255, 255, 255);

// Bands of colour from the top: {rows, colour}, the whole width.
std::shared_ptr<const Image> picture(std::size_t width, std::initializer_list<std::pair<std::size_t, Rgba>> bands,
                                     std::size_t bytesPerRow = 0) {
    // The height is the sum of the band row counts, so {{450, white}, {450, black}} gives 900
    // rows.
    std::size_t height = 0;
    for (const auto& band : bands) height += band.first;
    auto bitmap = std::make_shared<BitmapImage>(width, height, bytesPerRow);
    long y = 0;
    // Each band starts where the previous one ended, because y moves on by the band's row count
    // after its fill.
    for (const auto& [rows, colour] : bands) {
        bitmap->fill(0, y, static_cast<long>(width), static_cast<long>(rows), colour);
        y += static_cast<long>(rows);
    }
    return BitmapImageAdapter::make(bitmap);
}

// A bitmap whose every pixel differs from its neighbours.
std::shared_ptr<BitmapImage> noiseBitmap(std::size_t width, std::size_t height, unsigned seed) {
    // The row stride is 12 bytes more than four per pixel, so these pictures carry padding at the
    // end of each row.
    auto bitmap = std::make_shared<BitmapImage>(width, height, width * 4 + 12);
    unsigned state = seed;
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x) {
            // This is a linear congruential step. Unsigned arithmetic wraps modulo 2^32, so the
            // same seed always yields the same picture.
            state = state * 1103515245u + 12345u;
            // Three different bytes of the state become red, green and blue, so neighbouring
            // pixels differ.
            bitmap->setPixel(x, y, Rgba::opaque(static_cast<std::uint8_t>(state >> 8),
                                                static_cast<std::uint8_t>(state >> 16),
                                                static_cast<std::uint8_t>(state >> 24)));
        }
    return bitmap;
}

std::shared_ptr<const Image> noise(std::size_t width, std::size_t height, unsigned seed) {
    return BitmapImageAdapter::make(noiseBitmap(width, height, seed));
}

// One default-constructed comparer, shared by every test that does not inject its own extractor.
const ImageComparer comparer;

TEST(ImageComparerTest, DefaultsToThePixelDataExtractor) {
    ASSERT_NE(comparer.pixelDataExtractor(), nullptr);
    // The default must be the concrete PixelDataExtractor, not merely some implementation of the
    // protocol.
    EXPECT_NE(dynamic_cast<const PixelDataExtractor*>(comparer.pixelDataExtractor().get()), nullptr);
}

TEST(ImageComparerTest, IdenticalColumnsScoreZero) {
    auto a = noise(7, 50, 1);
    EXPECT_EQ(comparer.compareImage(*a, *a), 0);
    // Widths of 3 and 1 and a 64-byte stride still score exactly 0, since only the first column of
    // each picture is compared.
    EXPECT_EQ(comparer.compareImage(*picture(3, {{10, white}}), *picture(1, {{10, white}}, 64)), 0);
}

TEST(ImageComparerTest, IsSymmetric) {
    auto a = noise(4, 90, 1);
    auto b = noise(9, 120, 2);
    const double ab = comparer.compareImage(*a, *b);
    EXPECT_GT(ab, 0);
    // This is exact equality, not near equality: swapping the arguments must give the very same
    // double.
    EXPECT_EQ(ab, comparer.compareImage(*b, *a));
}

TEST(ImageComparerTest, PixelsRightOfTheFirstColumnAreIgnored) {
    auto reference = noise(5, 64, 3);
    auto bitmap = noiseBitmap(5, 64, 4);
    // A copy of the noise whose columns 1 to 4 are painted white while column 0 is untouched, so
    // both bitmaps must score the same against the reference.
    auto other = std::make_shared<BitmapImage>(*bitmap);
    other->fill(1, 0, 4, 64, white);
    EXPECT_EQ(comparer.compareImage(*BitmapImageAdapter::make(bitmap), *reference),
              comparer.compareImage(*BitmapImageAdapter::make(other), *reference));
}

TEST(ImageComparerTest, BlackAgainstWhiteScoresByTheRenderedRowLength) {
    // One column of difference lands in rows of r bytes, each a grey 255 followed by zero padding.
    // The mean byte is therefore 255 / r at any height, and the score is (10 * 255 / r) squared.
    const double r = static_cast<double>(platform::FilterContext::bytesPerRow(1));
    const double expected = std::pow(10.0 * 255.0 / r, 2);
    EXPECT_DOUBLE_EQ(comparer.compareImage(*picture(1, {{30, black}}), *picture(2, {{30, white}})), expected);
    // The widths (1 against 2) and heights (30 against 60) differ, yet the expected score is
    // unchanged, because the mean does not depend on the row count.
    EXPECT_DOUBLE_EQ(comparer.compareImage(*picture(1, {{30, white}}), *picture(1, {{60, black}})), expected);
}

TEST(ImageComparerTest, ShorterPictureIsStretchedToTheTallerOnesHeight) {
    const Rgba grey = Rgba::opaque(100, 100, 100);
    // A flat colour stretched from 900 to 1800 rows still matches exactly.
    EXPECT_EQ(comparer.compareImage(*picture(1, {{900, grey}}), *picture(1, {{1800, grey}})), 0);

    // Half white over half black. Stretched linearly, the shorter picture's two rows at the edge
    // each blend a quarter of the other colour: two rows of grey difference 64.
    auto shorter = picture(1, {{450, white}, {450, black}});
    auto taller = picture(1, {{900, white}, {900, black}});
    const double r = static_cast<double>(platform::FilterContext::bytesPerRow(1));
    // There are two rows with a difference of 64 among 1800 rows of r bytes, so mean = 128 / (1800
    // * r) and the score is (10 * mean) squared either way round.
    const double mean = 2 * 64 / (1800 * r);
    EXPECT_DOUBLE_EQ(comparer.compareImage(*shorter, *taller), std::pow(mean * 10, 2));
    EXPECT_DOUBLE_EQ(comparer.compareImage(*taller, *shorter), std::pow(mean * 10, 2));
}

TEST(ImageComparerTest, PictureWithoutPixelsIsTheLeastAlike) {
    auto normal = picture(4, {{10, white}});
    // Zero rows and zero columns are the two ways of having no pixels. Each is checked as the
    // first argument, as the second, and against itself.
    auto noRows = BitmapImageAdapter::make(std::make_shared<BitmapImage>(4, 0));
    auto noColumns = BitmapImageAdapter::make(std::make_shared<BitmapImage>(0, 10));
    for (const auto& empty : {noRows, noColumns}) {
        EXPECT_EQ(comparer.compareImage(*empty, *normal), ImageComparer::leastAlike);
        EXPECT_EQ(comparer.compareImage(*normal, *empty), ImageComparer::leastAlike);
        EXPECT_EQ(comparer.compareImage(*empty, *empty), ImageComparer::leastAlike);
    }
    // leastAlike is positive infinity, so it exceeds every finite score.
    EXPECT_TRUE(std::isinf(ImageComparer::leastAlike) && ImageComparer::leastAlike > 0);
}

class MockPixelDataExtractor : public PixelDataExtractorProtocol {
public:
    // The mock lets a test choose the bytes the comparer averages.
    MOCK_METHOD(std::vector<std::uint8_t>, extract, (const Image& image), (const, override));
};

TEST(ImageComparerTest, ScoreIsTenTimesTheMeanByteSquared) {
    auto extractor = std::make_shared<MockPixelDataExtractor>();
    // WillOnce makes any second extract call a failure, so one comparison of two pictures extracts
    // exactly once. The mean of {10, 20} is 15; times 10 gives 150, and squared gives 22500.
    EXPECT_CALL(*extractor, extract(::testing::_)).WillOnce(::testing::Return(std::vector<std::uint8_t>{10, 20}));
    ImageComparer withMock(extractor);
    EXPECT_DOUBLE_EQ(withMock.compareImage(*picture(1, {{2, white}}), *picture(1, {{2, white}})), 22500);
}

TEST(ImageComparerTest, NoGreyBytesIsTheLeastAlike) {
    auto extractor = std::make_shared<MockPixelDataExtractor>();
    // An extractor that returns no bytes makes the score leastAlike, even for two identical white
    // pictures.
    EXPECT_CALL(*extractor, extract(::testing::_)).WillOnce(::testing::Return(std::vector<std::uint8_t>{}));
    ImageComparer withMock(extractor);
    EXPECT_EQ(withMock.compareImage(*picture(1, {{2, white}}), *picture(1, {{2, white}})), ImageComparer::leastAlike);
}

} // namespace
} // namespace velmora

/*
 * Tests the image pipeline. A `FilterImage` wraps a bitmap or a custom node and can be cropped or
 * transformed. `Filter::withName` makes a filter whose inputs are set by key and whose output is
 * again a `FilterImage`. `FilterContext::createImage` renders a rectangle of an image into a
 * `BitmapImage` with padded rows. In working space y points up, so a bitmap's first row lies at
 * the greatest y. The last tests check that sampling a whole line matches sampling its points one
 * by one, and that rendering one column reads the source only in that column.
 */
#include "platform/graphics/Filter.h"
#include "platform/graphics/FilterContext.h"
#include "platform/graphics/FilterImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace platform {
namespace {

// Builds a bitmap with one row per colour, the first colour in row 0, each row filled across the
// whole width.
std::shared_ptr<const BitmapImage> columnOf(std::initializer_list<Rgba> topToBottom, std::size_t width = 1) {
    auto image = std::make_shared<BitmapImage>(width, topToBottom.size());
    std::size_t y = 0;
    for (Rgba c : topToBottom) image->fill(0, static_cast<long>(y++), static_cast<long>(width), 1, c);
    return image;
}

constexpr Rgba black = Rgba::opaque(0, 0, 0);
constexpr Rgba white = Rgba::opaque(255, 255, 255);

TEST(FilterImageTest, BitmapExtentAndOrientation) {
    auto bitmap = columnOf({white, black}, 3);
    FilterImage image(bitmap);
    EXPECT_EQ(image.extent(), Rect(0, 0, 3, 2));
    // A 2-row bitmap spans y 0..2; y 1.5 falls in the first (white) row. Channels read as 0..1, so
    // white's red is 1.0.
    EXPECT_EQ(image.sample({0.5, 1.5}).r, 1.0);  // top row lies at the top of working space
    EXPECT_EQ(image.sample({0.5, 0.5}).r, 0.0);
    // x 3.5 lies past the width of 3.
    EXPECT_EQ(image.sample({3.5, 0.5}).a, 0.0);  // outside: transparent
}

TEST(FilterImageTest, CropLimitsTheExtent) {
    FilterImage image(columnOf({white, white}, 5));
    FilterImage column = image.croppedTo(Rect(0, 0, 1, 2));
    EXPECT_EQ(column.extent(), Rect(0, 0, 1, 2));
    // The bitmap is white at x 1.5, but the crop leaves that point outside, so it reads
    // transparent.
    EXPECT_EQ(column.sample({1.5, 0.5}).a, 0.0);
    EXPECT_EQ(column.sample({0.5, 0.5}).a, 1.0);
}

TEST(FilterImageTest, VerticalStretchInterpolatesBetweenRowCentres) {
    // Doubling y maps the two row centres, black at 0.5 and white at 1.5, to 1 and 3.
    FilterImage column = FilterImage(columnOf({white, black})).transformedBy(AffineTransform::makeScale(1, 2));
    EXPECT_EQ(column.extent(), Rect(0, 0, 1, 4));
    auto rendered = FilterContext().createImage(column, Rect(0, 0, 1, 4));
    ASSERT_NE(rendered, nullptr);
    // Rows from the top: clamped white, 3/4 white, 1/4 white, clamped black.
    EXPECT_EQ(rendered->pixel(0, 0), white);
    // Output row 1 is working y 2.5, which maps to source y 1.25. That is 0.75 of the way from
    // black's centre at 0.5 to white's at 1.5, and 0.75 x 255 = 191.25 rounds to 191.
    EXPECT_EQ(rendered->pixel(0, 1), Rgba::opaque(191, 191, 191));
    // Output row 2 maps to source y 0.75, which is 0.25 of the way to white: 63.75 rounds to 64.
    EXPECT_EQ(rendered->pixel(0, 2), Rgba::opaque(64, 64, 64));
    EXPECT_EQ(rendered->pixel(0, 3), black);
}

TEST(FilterImageTest, SingularTransformGivesTheEmptyImage) {
    // A zero y scale flattens the image, so the result has a null extent rather than a zero-height
    // one.
    FilterImage image = FilterImage(columnOf({white})).transformedBy(AffineTransform::makeScale(1, 0));
    EXPECT_TRUE(image.extent().isNull());
}

TEST(FilterTest, OnlyKnownNamesAreMade) {
    EXPECT_NE(Filter::withName("CIDifferenceBlendMode"), nullptr);
    // This name is refused, so `withName` gives null for it.
    EXPECT_EQ(Filter::withName("CISourceOverCompositing"), nullptr);
}

TEST(FilterTest, DifferenceBlendIsTheAbsoluteDifferencePerChannel) {
    auto filter = Filter::withName("CIDifferenceBlendMode");
    // Before any input is set, there is no output image.
    filter->setDefaults();
    EXPECT_FALSE(filter->valueForKey(kOutputImageKey));
    EXPECT_TRUE(filter->setValue(FilterImage(columnOf({Rgba::opaque(200, 10, 128)})), kInputImageKey));
    EXPECT_FALSE(filter->valueForKey(kOutputImageKey));  // the background is missing
    EXPECT_TRUE(filter->setValue(FilterImage(columnOf({Rgba::opaque(50, 60, 128)})), kInputBackgroundImageKey));
    // `setValue` returns false for a key the filter does not take.
    EXPECT_FALSE(filter->setValue(FilterImage(), "inputScale"));
    auto output = filter->valueForKey(kOutputImageKey);
    ASSERT_TRUE(output);
    auto rendered = FilterContext().createImage(*output, Rect(0, 0, 1, 1));
    ASSERT_NE(rendered, nullptr);
    // Per channel: |200 - 50| = 150, |10 - 60| = 50 and |128 - 128| = 0, with alpha staying
    // opaque.
    EXPECT_EQ(rendered->pixel(0, 0), Rgba::opaque(150, 50, 0));
    // `setDefaults` clears the inputs set above, so the output is gone again.
    filter->setDefaults();
    EXPECT_FALSE(filter->outputImage());
}

TEST(FilterContextTest, RowsArePaddedToTheAlignment) {
    auto rendered = FilterContext().createImage(FilterImage(columnOf({white, white})), Rect(0, 0, 1, 2));
    ASSERT_NE(rendered, nullptr);
    EXPECT_EQ(rendered->width(), 1u);
    // One pixel is 4 bytes, padded up to a single alignment unit.
    EXPECT_EQ(rendered->bytesPerRow(), FilterContext::rowAlignment);
    // 5 pixels take 20 bytes, which round up to 32.
    EXPECT_EQ(FilterContext::bytesPerRow(5), 32u);
}

TEST(FilterContextTest, RefusesRectanglesThatCannotBeRendered) {
    FilterImage image(columnOf({white}));
    FilterContext context;
    // Rectangles with zero height, a null origin, infinite height, or 10^12 pixels (4 x 10^12
    // bytes) are all refused with null.
    EXPECT_EQ(context.createImage(image, Rect(0, 0, 1, 0)), nullptr);
    EXPECT_EQ(context.createImage(image, Rect::null()), nullptr);
    EXPECT_EQ(context.createImage(image, Rect(0, 0, 1, std::numeric_limits<double>::infinity())), nullptr);
    EXPECT_EQ(context.createImage(image, Rect(0, 0, 1e6, 1e6)), nullptr);
}

// Remembers the widest point it was asked for, and how many points it was asked for.
class ProbeNode final : public FilterImage::Node {
public:
    // The extent is large on purpose: 5120 x 2880 points, so reading more than one column would
    // show up in the counts.
    Rect extent() const override { return Rect(0, 0, 5120, 2880); }
    FilterColor sample(Point point) const override {
        // The fields are mutable because `sample` is const.
        rightmost = std::max(rightmost, point.x);
        ++samples;
        return {1, 1, 1, 1};
    }
    mutable double rightmost = 0;
    mutable std::size_t samples = 0;
};

// Reading a line at once gives exactly what reading its points one by one gives, for the lines a
// rendering reads (columns, either way up, reaching past the extent) and for any other line.
TEST(FilterImageTest, LinesReadAsTheirPoints) {
    // Each pixel's red follows its row and its green follows its column. Row 2 has alpha 128, so
    // blending with partial alpha is exercised too.
    auto picture = std::make_shared<BitmapImage>(3, 5);
    for (std::size_t y = 0; y < 5; ++y)
        for (std::size_t x = 0; x < 3; ++x)
            picture->setPixel(x, y, {static_cast<std::uint8_t>(40 * y), static_cast<std::uint8_t>(70 * x), 90,
                                     static_cast<std::uint8_t>(y == 2 ? 128 : 255)});
    // Scaling the first column by 7/5 gives a 1x7 image whose row boundaries do not fall on whole
    // numbers.
    const FilterImage stretched =
        FilterImage(picture).croppedTo(Rect(0, 0, 1, 5)).transformedBy(AffineTransform::makeScale(1.0, 7.0 / 5.0));
    // This gives a 2.25 x 2 image, so each output point covers fractions of source pixels in both
    // directions.
    const FilterImage shrunk = FilterImage(picture).transformedBy(AffineTransform::makeScale(0.75, 0.4));
    // Seven rows tall, matching `stretched`, so the blend covers the same rows.
    const FilterImage other = FilterImage(columnOf({white, black, Rgba{10, 20, 30, 40}, white, black, black, white}));
    auto filter = Filter::withName("CIDifferenceBlendMode");
    filter->setValue(stretched, kInputImageKey);
    filter->setValue(other, kInputBackgroundImageKey);
    const FilterImage blended = *filter->outputImage();

    const struct {
        Point start, step;
        std::size_t count;
    } lines[] = {{{0.5, 6.5}, {0, -1}, 7},  {{0.5, 8.5}, {0, -1}, 11}, {{0.5, -1.5}, {0, 1}, 10},
                 {{0.25, 0.3}, {0, 0.5}, 9}, {{1.5, 4.5}, {0, -1}, 5},  {{-0.5, 0.5}, {0.5, 0.5}, 12}};
    for (const FilterImage* image : {&stretched, &shrunk, &blended})
        for (const auto& line : lines) {
            std::vector<FilterColor> read(line.count);
            image->sampleLine(line.start, line.step, read);
            for (std::size_t k = 0; k < line.count; ++k) {
                // The k-th point is taken from `pointOnLine`, so both reads use the same
                // coordinates.
                const FilterColor point = image->sample(FilterImage::pointOnLine(line.start, line.step, k));
                // Channels are compared for exact equality, so even a rounding difference between
                // the two paths fails.
                EXPECT_TRUE(read[k].r == point.r && read[k].g == point.g && read[k].b == point.b && read[k].a == point.a)
                    << "point " << k << " of the line from (" << line.start.x << ", " << line.start.y << ")";
            }
        }
}

TEST(FilterContextTest, RenderingAColumnEvaluatesOnlyThatColumn) {
    auto probe = std::make_shared<ProbeNode>();
    // One column of 2880 points scaled by 1.25 gives 3600 output rows.
    FilterImage column = FilterImage(probe).croppedTo(Rect(0, 0, 1, 2880)).transformedBy(
        AffineTransform::makeScale(1, 1.25));
    auto filter = Filter::withName("CIDifferenceBlendMode");
    filter->setValue(column, kInputImageKey);
    filter->setValue(column, kInputBackgroundImageKey);
    ASSERT_NE(FilterContext().createImage(*filter->outputImage(), Rect(0, 0, 1, 3600)), nullptr);
    // A rightmost x between 0 and 1 shows that every sample stayed in the first column.
    EXPECT_GT(probe->rightmost, 0);
    EXPECT_LT(probe->rightmost, 1);
    // Each of the two inputs reads each pixel of its column about once (runs of rows share a row
    // at their edges), not twice per output row.
    EXPECT_LE(probe->samples, 2u * 2880u * 21u / 20u);
}

} // namespace
} // namespace platform

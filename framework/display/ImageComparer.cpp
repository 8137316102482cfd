/*
 * Scores two pictures by differencing only their leftmost pixel columns with the difference blend
 * filter, both stretched to a common height, then rendering that one-pixel-wide strip and
 * averaging its bytes. Every step that yields nothing (a missing filter, output, rendering or byte
 * buffer) returns leastAlike.
 */
#include "framework/display/ImageComparer.h"

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Filter.h"
#include "platform/graphics/FilterContext.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace velmora {

namespace {

constexpr const char* differenceBlendFilterName = "CIDifferenceBlendMode";

// The picture's leftmost column, stretched vertically to the given height.
platform::FilterImage leftmostColumn(const Image& image, double height) {
    // compareImage has already checked that ownHeight is positive. With heights 100 and 200 the
    // shorter column is scaled by 2.0 and the taller by 1.0.
    const double ownHeight = static_cast<double>(image.height());
    return image.ciImage()
        .croppedTo(platform::Rect(0, 0, 1, ownHeight))
        .transformedBy(platform::AffineTransform::makeScale(1.0, height / ownHeight));
}

} // namespace

ImageComparer::ImageComparer(std::shared_ptr<const PixelDataExtractorProtocol> pixelDataExtractor)
    : pixelDataExtractor_(pixelDataExtractor ? std::move(pixelDataExtractor)
                                             : std::make_shared<const PixelDataExtractor>()) {}

double ImageComparer::compareImage(const Image& image, const Image& withImage) const {
    // A picture without pixels would give an empty column and a scale divided by zero, so it is
    // refused first.
    if (image.height() <= 0 || withImage.height() <= 0 || image.width() <= 0 || withImage.width() <= 0)
        return leastAlike;
    // The taller picture's height: for 300 and 200 both columns become 300 high.
    const double height = static_cast<double>(std::max(image.height(), withImage.height()));

    auto filter = platform::Filter::withName(differenceBlendFilterName);
    if (!filter) return leastAlike;
    // Defaults first, so the two inputs set next are not overwritten.
    filter->setDefaults();
    filter->setValue(leftmostColumn(image, height), platform::kInputImageKey);
    filter->setValue(leftmostColumn(withImage, height), platform::kInputBackgroundImageKey);
    const std::optional<platform::FilterImage> difference = filter->valueForKey(platform::kOutputImageKey);
    if (!difference) return leastAlike;

    const platform::FilterContext context;
    // Only the 1 by height strip is rendered, keeping the cost tied to height.
    auto rendered = BitmapImageAdapter::make(context.createImage(*difference, platform::Rect(0, 0, 1, height)));
    if (!rendered) return leastAlike;

    const std::vector<std::uint8_t> bytes = pixelDataExtractor_->extract(*rendered);
    if (bytes.empty()) return leastAlike;
    double sum = 0;
    for (std::uint8_t byte : bytes) sum += static_cast<double>(byte);
    // Bytes {0, 4} give a mean of 2 and a score of (2 × 10)^2 = 400; identical columns give 0.
    const double mean = sum / static_cast<double>(bytes.size());
    const double score = (mean * 10.0) * (mean * 10.0);
    // A NaN score ranks as least alike instead of as a match.
    return std::isnan(score) ? leastAlike : score;
}

} // namespace velmora

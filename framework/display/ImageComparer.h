#pragma once
// Compares the leftmost pixel column of two pictures, the shorter one stretched to the taller
// one's height: the mean grey byte m of their rendered difference gives the score (10 m)^2.
// Only that column is ever cropped, scaled, differenced and rendered, so the cost follows the
// pictures' height, not their width. Each call builds and drops its own filter, rendering
// context and buffers; any thread.
#include "framework/display/Image.h"
#include "framework/display/ImageComparerProtocol.h"
#include "framework/display/PixelDataExtractor.h"

#include <limits>
#include <memory>

namespace velmora {

class ImageComparer final : public ImageComparerProtocol {
public:
    // The score of pictures that cannot be compared: a picture without pixels, or a step that
    // cannot be computed. They rank as the least alike, never as a match.
    static constexpr double leastAlike = std::numeric_limits<double>::infinity();

    // An empty extractor means the default PixelDataExtractor.
    explicit ImageComparer(std::shared_ptr<const PixelDataExtractorProtocol> pixelDataExtractor = nullptr);

    const std::shared_ptr<const PixelDataExtractorProtocol>& pixelDataExtractor() const { return pixelDataExtractor_; }

    double compareImage(const Image& image, const Image& withImage) const override;

private:
    const std::shared_ptr<const PixelDataExtractorProtocol> pixelDataExtractor_;
};

} // namespace velmora

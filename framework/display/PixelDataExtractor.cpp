/*
 * Renders an image into a zero-filled grey buffer of height times bytesPerRow bytes. It wraps the
 * buffer in a device-grey, alpha-less bitmap context with the image's own layout and has the image
 * draw into it. Any invalid size or refused context gives an empty vector.
 */
#include "framework/display/PixelDataExtractor.h"

#include "platform/graphics/BitmapContext.h"

#include <cstddef>

namespace velmora {

namespace {
// Larger buffers are refused rather than allocated.
constexpr std::int64_t maximumBytes = std::int64_t{1} << 30;
} // namespace

std::vector<std::uint8_t> PixelDataExtractor::extract(const Image& image) const {
    const std::int64_t width = image.width();
    const std::int64_t height = image.height();
    const std::int64_t bitsPerComponent = image.bitsPerComponent();
    const std::int64_t bytesPerRow = image.bytesPerRow();
    // Dividing keeps the size check from overflowing: with bytesPerRow 4096, height may be at most
    // 262144.
    if (width <= 0 || height <= 0 || bitsPerComponent <= 0 || bytesPerRow <= 0 ||
        height > maximumBytes / bytesPerRow)
        return {};

    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(height * bytesPerRow), 0);
    auto context = platform::BitmapContext::create(
        bytes, static_cast<std::size_t>(width), static_cast<std::size_t>(height),
        static_cast<std::size_t>(bitsPerComponent), static_cast<std::size_t>(bytesPerRow),
        platform::ColorSpace::deviceGray, platform::kBitmapAlphaNone);
    if (!context) return {};
    image.drawTo(*context);
    return bytes;
}

} // namespace velmora

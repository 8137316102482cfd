/*
 * create checks that the arguments describe an 8-bit grey layout that fits the caller's span, then
 * wraps the raw pointer. drawImage walks the destination pixels whose centres lie in the
 * rectangle. It maps each centre back to a source pixel by nearest neighbour, converts that pixel
 * to grey with luma, and composites it over the byte already there. Context rows are flipped on
 * write because y grows upward while the bytes start with the top row.
 */
#include "platform/graphics/BitmapContext.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

std::unique_ptr<BitmapContext> BitmapContext::create(std::span<std::uint8_t> data, std::size_t width,
                                                     std::size_t height, std::size_t bitsPerComponent,
                                                     std::size_t bytesPerRow, ColorSpace space,
                                                     std::uint32_t bitmapInfo) {
    if (space != ColorSpace::deviceGray || bitsPerComponent != 8 || bitmapInfo != kBitmapAlphaNone) return nullptr;
    if (width == 0 || height == 0 || bytesPerRow < width || data.data() == nullptr) return nullptr;
    // Divides instead of multiplying so that height * bytesPerRow cannot wrap before it is
    // compared with the span size.
    if (height > std::numeric_limits<std::size_t>::max() / bytesPerRow || data.size() < height * bytesPerRow)
        return nullptr;
    return std::unique_ptr<BitmapContext>(new BitmapContext(data.data(), width, height, bytesPerRow));
}

std::uint8_t BitmapContext::luma(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    // 16-bit fixed-point weights that add up to exactly 1, so white stays 255.
    const std::uint32_t sum = 19595u * red + 38470u * green + 7471u * blue + 32768u;
    return static_cast<std::uint8_t>(sum >> 16);
}

void BitmapContext::drawImage(const Rect& rect, const BitmapImage& image) {
    // Non-finite bounds would make the column and row ranges meaningless, so they also draw
    // nothing.
    if (rect.isEmpty() || image.width() == 0 || image.height() == 0) return;
    const double minX = rect.minX(), maxX = rect.maxX(), minY = rect.minY(), maxY = rect.maxY();
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY)) return;
    const double rectWidth = maxX - minX, rectHeight = maxY - minY;

    // Columns and rows whose centres fall inside the rectangle.
    const double firstColumn = std::max(0.0, std::ceil(minX - 0.5));
    const double endColumn = std::min(static_cast<double>(width_), std::ceil(maxX - 0.5));
    const double firstY = std::max(0.0, std::ceil(minY - 0.5));
    const double endY = std::min(static_cast<double>(height_), std::ceil(maxY - 0.5));
    if (firstColumn >= endColumn || firstY >= endY) return;

    for (auto y = static_cast<std::size_t>(firstY); y < static_cast<std::size_t>(endY); ++y) {
        const double centreY = static_cast<double>(y) + 0.5;
        // The picture's top row lies at the rectangle's top (maxY).
        const auto sourceRow = std::min(image.height() - 1,
                                        static_cast<std::size_t>((maxY - centreY) / rectHeight *
                                                                 static_cast<double>(image.height())));
        // Context row y counted from the bottom lives at byte row height_ - 1 - y.
        std::uint8_t* out = data_ + (height_ - 1 - y) * bytesPerRow_;
        for (auto x = static_cast<std::size_t>(firstColumn); x < static_cast<std::size_t>(endColumn); ++x) {
            const double centreX = static_cast<double>(x) + 0.5;
            const auto sourceColumn = std::min(image.width() - 1,
                                               static_cast<std::size_t>((centreX - minX) / rectWidth *
                                                                        static_cast<double>(image.width())));
            const Rgba s = image.pixel(sourceColumn, sourceRow);
            // Source-over with premultiplied colour: the destination keeps (255 - alpha)/255 of
            // itself, rounded. With alpha 128 over 200, keep is 127 and below becomes 100. The min
            // clamps sources that are not premultiplied.
            const unsigned keep = 255u - s.a;
            const unsigned below = (out[x] * keep + 127u) / 255u;
            out[x] = static_cast<std::uint8_t>(std::min(255u, luma(s.r, s.g, s.b) + below));
        }
    }
}

} // namespace platform

#include "platform/graphics/FilterContext.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

namespace {
std::uint8_t toByte(double component) {
    return static_cast<std::uint8_t>(std::clamp(component, 0.0, 1.0) * 255.0 + 0.5);
}
} // namespace

std::size_t FilterContext::bytesPerRow(std::size_t width) {
    return (width * 4 + rowAlignment - 1) / rowAlignment * rowAlignment;
}

std::shared_ptr<const BitmapImage> FilterContext::createImage(const FilterImage& image, const Rect& fromRect) const {
    if (fromRect.isEmpty()) return nullptr;
    const double x0 = std::floor(fromRect.minX()), y0 = std::floor(fromRect.minY());
    const double x1 = std::ceil(fromRect.maxX()), y1 = std::ceil(fromRect.maxY());
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return nullptr;
    const double columns = x1 - x0, rows = y1 - y0;
    if (columns < 1 || rows < 1 || columns * 4 > static_cast<double>(maximumBytes) ||
        static_cast<double>(bytesPerRow(static_cast<std::size_t>(columns))) * rows > static_cast<double>(maximumBytes))
        return nullptr;

    const auto width = static_cast<std::size_t>(columns), height = static_cast<std::size_t>(rows);
    auto out = std::make_shared<BitmapImage>(width, height, bytesPerRow(width));
    // Column by column, top row first: each recipe step then computes a whole column in one pass.
    std::vector<FilterColor> column(height);
    for (std::size_t x = 0; x < width; ++x) {
        image.sampleLine({x0 + static_cast<double>(x) + 0.5, y1 - 0.5}, {0, -1}, column);
        for (std::size_t row = 0; row < height; ++row) {
            std::uint8_t* p = out->row(row) + x * 4;
            const FilterColor& c = column[row];
            p[0] = toByte(c.r);
            p[1] = toByte(c.g);
            p[2] = toByte(c.b);
            p[3] = toByte(c.a);
        }
    }
    return out;
}

} // namespace platform

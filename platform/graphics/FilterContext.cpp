#include "platform/graphics/FilterContext.h"

#include <algorithm>
#include <cmath>
#include <span>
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
    // Column by column, top row first, a run of rows at a time: each recipe step computes a run
    // in one pass, and the buffers along the way stay small (large ones would make the heap grow
    // and shrink on every rendering).
    constexpr std::size_t runRows = 256;
    std::vector<FilterColor> run(std::min(height, runRows));
    for (std::size_t x = 0; x < width; ++x) {
        for (std::size_t first = 0; first < height; first += runRows) {
            const std::size_t rowsInRun = std::min(runRows, height - first);
            const std::span<FilterColor> colours(run.data(), rowsInRun);
            image.sampleLine({x0 + static_cast<double>(x) + 0.5, y1 - 0.5 - static_cast<double>(first)}, {0, -1}, colours);
            for (std::size_t k = 0; k < rowsInRun; ++k) {
                std::uint8_t* p = out->row(first + k) + x * 4;
                const FilterColor& c = colours[k];
                p[0] = toByte(c.r);
                p[1] = toByte(c.g);
                p[2] = toByte(c.b);
                p[3] = toByte(c.a);
            }
        }
    }
    return out;
}

} // namespace platform

#pragma once
// Renders filter images into pictures. Only the pixels of the requested rectangle are
// evaluated. Rendered rows are padded to a multiple of rowAlignment bytes, so a picture's
// bytesPerRow is bytesPerRow(width), not width * 4. Any thread; keeps no state between calls.
#include "platform/graphics/BitmapImage.h"
#include "platform/graphics/FilterImage.h"
#include "platform/graphics/Rect.h"

#include <cstddef>
#include <memory>

namespace platform {

class FilterContext {
public:
    static constexpr std::size_t rowAlignment = 16;
    // Largest picture a rendering makes, in bytes.
    static constexpr std::size_t maximumBytes = std::size_t{1} << 30;

    FilterContext() = default;  // default options

    static std::size_t bytesPerRow(std::size_t width);

    // The pixels of the rectangle (working space, widened to whole pixels), its top row first.
    // None when the rectangle is null, empty, not finite or too large.
    std::shared_ptr<const BitmapImage> createImage(const FilterImage& image, const Rect& fromRect) const;
};

} // namespace platform

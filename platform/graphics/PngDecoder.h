#pragma once
// PNG decoding through libpng into premultiplied RGBA pictures. Any thread.
#include "platform/graphics/BitmapImage.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

namespace platform {

class PngDecoder {
public:
    // Pictures above this many pixels are refused rather than allocated.
    static constexpr std::size_t maximumPixels = std::size_t{1} << 27;

    // None when the file cannot be read or is not a valid PNG.
    static std::shared_ptr<const BitmapImage> decodeFile(const std::filesystem::path& path);
    // None when the bytes are not a valid PNG.
    static std::shared_ptr<const BitmapImage> decodeData(std::span<const std::uint8_t> bytes);
};

} // namespace platform

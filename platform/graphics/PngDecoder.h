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
    // Pictures above this many pixels (8192 x 4096, an 8K screen fits) are refused before any
    // allocation; so are files above maximumFileBytes and anything but regular files.
    static constexpr std::size_t maximumPixels = std::size_t{1} << 25;
    static constexpr std::size_t maximumFileBytes = std::size_t{1} << 28;

    // None when the file cannot be read or is not a valid PNG.
    static std::shared_ptr<const BitmapImage> decodeFile(const std::filesystem::path& path);
    // None when the bytes are not a valid PNG, or claim more data than they hold.
    static std::shared_ptr<const BitmapImage> decodeData(std::span<const std::uint8_t> bytes);
};

} // namespace platform

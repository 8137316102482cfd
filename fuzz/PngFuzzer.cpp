// Fuzzes PNG decoding: whatever the bytes, decoding either refuses them or gives a bitmap within
// the size cap whose rows hold every pixel, premultiplied (no colour channel above its alpha).
#include "platform/graphics/BitmapImage.h"
#include "platform/graphics/PngDecoder.h"
#include "fuzz/FuzzInvariant.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

using velmora::fuzzing::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto image = platform::PngDecoder::decodeData(std::span<const std::uint8_t>(data, size));
    if (!image) return 0;
    require(image->width() > 0 && image->height() > 0, "a decoded picture has pixels");
    require(image->width() * image->height() <= platform::PngDecoder::maximumPixels, "the size cap holds");
    require(image->bytesPerRow() >= image->width() * 4, "a row holds its pixels");
    for (std::size_t y = 0; y < image->height(); ++y) {
        const std::uint8_t* p = image->row(y);
        for (std::size_t x = 0; x < image->width(); ++x, p += 4)
            require(p[0] <= p[3] && p[1] <= p[3] && p[2] <= p[3], "colours are premultiplied");
    }
    return 0;
}

#pragma once
// A walk over a PNG's chunk structure before libpng sees it. libpng trusts a chunk's length
// field and may allocate that much before finding the data missing; this walk refuses such
// bytes, and pictures too large to decode, without allocating anything. Any thread.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace platform {

struct PngPreflight {
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    // The header's size when the bytes are a complete chunk sequence (signature, IHDR first,
    // every chunk's data and CRC present, IEND last), the picture has at most maximumPixels
    // pixels, and its image data is long enough to hold them even at deflate's best ratio.
    // None otherwise.
    static std::optional<PngPreflight> check(std::span<const std::uint8_t> bytes, std::size_t maximumPixels);
};

} // namespace platform

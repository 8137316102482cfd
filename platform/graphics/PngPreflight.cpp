#include "platform/graphics/PngPreflight.h"

#include <array>
#include <cstring>

namespace platform {

namespace {

constexpr std::array<std::uint8_t, 8> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::uint32_t largestChunk = 0x7fffffff;  // lengths are 31-bit
constexpr std::size_t chunkOverhead = 12;           // length, type, CRC
// Deflate never expands one input byte into more than 1032 output bytes (a 258-byte match in
// two bits); image data shorter than pixels / 1032 cannot decode to the whole picture.
constexpr std::uint64_t deflateBestRatio = 1032;
constexpr std::uint64_t deflateSlack = 64;

std::uint32_t bigEndian(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

bool isType(const std::uint8_t* p, const char* type) { return std::memcmp(p, type, 4) == 0; }

// Samples per pixel of a colour type; 0 for an unknown one.
std::uint64_t channels(std::uint8_t colourType) {
    switch (colourType) {
    case 0: return 1;  // grey
    case 2: return 3;  // RGB
    case 3: return 1;  // palette index
    case 4: return 2;  // grey and alpha
    case 6: return 4;  // RGBA
    default: return 0;
    }
}

} // namespace

std::optional<PngPreflight> PngPreflight::check(std::span<const std::uint8_t> bytes, std::size_t maximumPixels) {
    if (bytes.size() < signature.size() || std::memcmp(bytes.data(), signature.data(), signature.size()) != 0)
        return std::nullopt;

    PngPreflight header;
    std::uint64_t bitsPerPixel = 0;
    std::uint64_t imageDataBytes = 0;
    bool first = true;
    std::size_t offset = signature.size();
    while (true) {
        const std::size_t left = bytes.size() - offset;
        if (left < chunkOverhead) return std::nullopt;
        const std::uint8_t* chunk = bytes.data() + offset;
        const std::uint32_t length = bigEndian(chunk);
        if (length > largestChunk || length > left - chunkOverhead) return std::nullopt;
        const std::uint8_t* type = chunk + 4;
        const std::uint8_t* data = chunk + 8;

        if (first) {
            if (!isType(type, "IHDR") || length != 13) return std::nullopt;
            header.width = bigEndian(data);
            header.height = bigEndian(data + 4);
            bitsPerPixel = std::uint64_t{data[8]} * channels(data[9]);
            if (header.width == 0 || header.height == 0 || bitsPerPixel == 0) return std::nullopt;
            if (header.width > maximumPixels / header.height) return std::nullopt;
            first = false;
        } else if (isType(type, "IDAT")) {
            imageDataBytes += length;
        } else if (isType(type, "IEND")) {
            break;
        }
        offset += chunkOverhead + length;
    }

    const std::uint64_t leastDecodedBytes = std::uint64_t{header.width} * header.height * bitsPerPixel / 8;
    if (imageDataBytes * deflateBestRatio + deflateSlack < leastDecodedBytes) return std::nullopt;
    return header;
}

} // namespace platform

#pragma once
// Turns a picture into grey bytes: one byte per pixel at the start of each row, each row as long
// as the picture's own bytesPerRow, the rest of every row zero. Any thread.
#include "framework/display/Image.h"

#include <cstdint>
#include <vector>

namespace velmora {

class PixelDataExtractorProtocol {
public:
    PixelDataExtractorProtocol() = default;
    PixelDataExtractorProtocol(const PixelDataExtractorProtocol&) = delete;
    PixelDataExtractorProtocol& operator=(const PixelDataExtractorProtocol&) = delete;
    virtual ~PixelDataExtractorProtocol() = default;

    virtual std::vector<std::uint8_t> extract(const Image& image) const = 0;
};

class PixelDataExtractor final : public PixelDataExtractorProtocol {
public:
    // Height * bytesPerRow bytes. Empty when the picture has no pixels or its layout cannot take
    // a grey context (zeros would read as a black picture).
    std::vector<std::uint8_t> extract(const Image& image) const override;
};

} // namespace velmora

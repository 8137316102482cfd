#pragma once
// A drawing context over bytes the caller owns, in the device grey colour space: 8 bits per
// pixel, no alpha. Drawing converts colours to grey with fixed luma weights (0.299 red, 0.587
// green, 0.114 blue) and composites source-over onto what the bytes already hold. Context space
// has its origin at the bottom-left corner, y growing upward; the bytes hold the top row first.
// One thread at a time; the bytes must outlive the context.
#include "platform/graphics/BitmapImage.h"
#include "platform/graphics/Rect.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace platform {

enum class ColorSpace { deviceGray };

// Bitmap information: how alpha is stored. Grey contexts have none.
inline constexpr std::uint32_t kBitmapAlphaNone = 0;

class BitmapContext {
public:
    // None unless the arguments describe an 8-bit grey picture without alpha that fits in the
    // bytes: width and height at least 1, bytesPerRow at least width, height * bytesPerRow bytes.
    static std::unique_ptr<BitmapContext> create(std::span<std::uint8_t> data, std::size_t width, std::size_t height,
                                                 std::size_t bitsPerComponent, std::size_t bytesPerRow,
                                                 ColorSpace space, std::uint32_t bitmapInfo);

    BitmapContext(const BitmapContext&) = delete;
    BitmapContext& operator=(const BitmapContext&) = delete;

    std::size_t width() const { return width_; }
    std::size_t height() const { return height_; }
    std::size_t bytesPerRow() const { return bytesPerRow_; }

    // Draws the whole picture stretched into the rectangle (context space), nearest-pixel
    // sampling; pixels whose centres lie outside the rectangle or the context are untouched.
    void drawImage(const Rect& rect, const BitmapImage& image);

    // The grey level of a colour (premultiplied components stay premultiplied).
    static std::uint8_t luma(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

private:
    BitmapContext(std::uint8_t* data, std::size_t width, std::size_t height, std::size_t bytesPerRow)
        : data_(data), width_(width), height_(height), bytesPerRow_(bytesPerRow) {}

    std::uint8_t* data_;
    std::size_t width_;
    std::size_t height_;
    std::size_t bytesPerRow_;
};

} // namespace platform

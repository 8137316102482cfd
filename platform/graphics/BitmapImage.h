#pragma once
// A picture in memory: 8-bit red, green, blue and alpha per pixel, in that byte order, colours
// premultiplied by alpha (an opaque picture reads the same either way). Rows run top to bottom;
// each row takes bytesPerRow bytes, which may exceed width * 4 (the rest of a row is padding and
// never read). Built and filled by one thread, then shared read-only (std::shared_ptr<const>)
// with any thread.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

struct Rgba {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    static constexpr Rgba opaque(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
        return {red, green, blue, 255};
    }
    bool operator==(const Rgba&) const = default;
};

class BitmapImage {
public:
    static constexpr std::size_t bitsPerComponent = 8;
    static constexpr std::size_t bitsPerPixel = 32;

    // All pixels transparent black. A bytesPerRow below width * 4 (0 included) means width * 4.
    BitmapImage(std::size_t width, std::size_t height, std::size_t bytesPerRow = 0);

    std::size_t width() const { return width_; }
    std::size_t height() const { return height_; }
    std::size_t bytesPerRow() const { return bytesPerRow_; }

    const std::uint8_t* data() const { return bytes_.data(); }
    std::uint8_t* data() { return bytes_.data(); }
    const std::uint8_t* row(std::size_t y) const { return bytes_.data() + y * bytesPerRow_; }
    std::uint8_t* row(std::size_t y) { return bytes_.data() + y * bytesPerRow_; }

    // (0, 0) is the top-left pixel. Coordinates must lie inside the picture.
    Rgba pixel(std::size_t x, std::size_t y) const;
    void setPixel(std::size_t x, std::size_t y, Rgba colour);

    // Sets every pixel of the rectangle (top-left origin, clipped to the picture) to the colour.
    void fill(long x, long y, long width, long height, Rgba colour);
    void fill(Rgba colour) { fill(0, 0, static_cast<long>(width_), static_cast<long>(height_), colour); }

    // Composites the source over this picture (source-over), stretched to the destination
    // rectangle (top-left origin, in pixels, clipped) by nearest-pixel sampling.
    void draw(const BitmapImage& source, long x, long y, long width, long height);

private:
    std::size_t width_;
    std::size_t height_;
    std::size_t bytesPerRow_;
    std::vector<std::uint8_t> bytes_;
};

} // namespace platform

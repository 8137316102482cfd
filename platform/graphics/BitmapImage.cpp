/*
 * Owns an RGBA buffer of 4 bytes per pixel in r, g, b, a order, with rows bytesPerRow_ bytes
 * apart. pixel and setPixel do not check bounds, so fill and draw first clip their loops to the
 * image. draw scales the source by nearest neighbour in integer arithmetic and composites it
 * source-over with premultiplied components.
 */
#include "platform/graphics/BitmapImage.h"

#include <algorithm>

namespace platform {

// The row stride is raised to at least width * 4. Padding can be asked for, but never less than a
// packed row, and all bytes start at 0.
BitmapImage::BitmapImage(std::size_t width, std::size_t height, std::size_t bytesPerRow)
    : width_(width), height_(height), bytesPerRow_(std::max(bytesPerRow, width * 4)),
      bytes_(height * bytesPerRow_, 0) {}

// x and y are not checked; callers keep x < width and y < height.
Rgba BitmapImage::pixel(std::size_t x, std::size_t y) const {
    const std::uint8_t* p = row(y) + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

void BitmapImage::setPixel(std::size_t x, std::size_t y, Rgba colour) {
    std::uint8_t* p = row(y) + x * 4;
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
    p[3] = colour.a;
}

void BitmapImage::fill(long x, long y, long width, long height, Rgba colour) {
    // Clips the rectangle to the image; fill(-2, 0, 5, 1) on a 10-wide image covers columns 0 to
    // 2.
    const long x0 = std::max(x, 0L), y0 = std::max(y, 0L);
    const long x1 = std::min(x + width, static_cast<long>(width_));
    const long y1 = std::min(y + height, static_cast<long>(height_));
    for (long py = y0; py < y1; ++py)
        for (long px = x0; px < x1; ++px) setPixel(static_cast<std::size_t>(px), static_cast<std::size_t>(py), colour);
}

namespace {
// (a * b) / 255, rounded to nearest.
std::uint8_t multiply(unsigned a, unsigned b) {
    // Adding t >> 8 before the shift approximates division by 255; 255 · 255 gives t = 65153, then
    // (65153 + 254) >> 8 = 255.
    unsigned t = a * b + 128;
    return static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
}

// Source-over of one premultiplied component; clamped in case the source is not premultiplied.
std::uint8_t over(std::uint8_t source, std::uint8_t destination, unsigned keep) {
    return static_cast<std::uint8_t>(std::min(255u, static_cast<unsigned>(source) + multiply(destination, keep)));
}
} // namespace

void BitmapImage::draw(const BitmapImage& source, long x, long y, long width, long height) {
    // A non-positive size would make the scaling below divide by zero or go negative, so it draws
    // nothing.
    if (width <= 0 || height <= 0 || source.width_ == 0 || source.height_ == 0) return;
    const long x0 = std::max(x, 0L), y0 = std::max(y, 0L);
    const long x1 = std::min(x + width, static_cast<long>(width_));
    const long y1 = std::min(y + height, static_cast<long>(height_));
    for (long py = y0; py < y1; ++py) {
        // Pixel centres map to the source pixel that holds them.
        const auto sy = static_cast<std::size_t>((2 * (py - y) + 1) * static_cast<long long>(source.height_) /
                                                 (2 * static_cast<long long>(height)));
        for (long px = x0; px < x1; ++px) {
            const auto sx = static_cast<std::size_t>((2 * (px - x) + 1) * static_cast<long long>(source.width_) /
                                                     (2 * static_cast<long long>(width)));
            const Rgba s = source.pixel(sx, sy);
            // An opaque source pixel replaces the destination without reading it.
            if (s.a == 255) {
                setPixel(static_cast<std::size_t>(px), static_cast<std::size_t>(py), s);
                continue;
            }
            const Rgba d = pixel(static_cast<std::size_t>(px), static_cast<std::size_t>(py));
            // Alpha goes through the same formula as the colours, so the result's alpha also
            // accumulates.
            const unsigned keep = 255u - s.a;
            setPixel(static_cast<std::size_t>(px), static_cast<std::size_t>(py),
                     {over(s.r, d.r, keep), over(s.g, d.g, keep), over(s.b, d.b, keep), over(s.a, d.a, keep)});
        }
    }
}

} // namespace platform

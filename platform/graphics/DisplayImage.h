#pragma once
// A display capture that composes pixels only when they are read. Taking one records the
// display's size and the on-screen windows (bounds in pixels, picture, alpha) in z-order and
// draws nothing; reading a pixel composes just that pixel from the windows above it, so
// sampling one column of a capture costs time proportional to the display's height. Every pixel
// reads exactly as in the full capture of the same moment, which bitmap() composes on demand.
//
// As a filter-image node (FilterImage(std::shared_ptr<const DisplayImage>)) it is the capture's
// pixels with its bottom row at y 0, like a bitmap's. Immutable once taken; any thread.
#include "platform/graphics/BitmapImage.h"
#include "platform/graphics/FilterImage.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace platform {

class DisplayImage final : public FilterImage::Node {
public:
    struct Layer;

    // What the display shows now (see displayCreateLazyImage in DisplayServices.h); none for an
    // unknown display or one without pixels.
    static std::shared_ptr<const DisplayImage> take(std::uint32_t display);

    DisplayImage(std::size_t width, std::size_t height, std::size_t bytesPerRow, std::vector<Layer> layers);
    ~DisplayImage() override;

    std::size_t width() const { return width_; }
    std::size_t height() const { return height_; }
    // The row length of the full capture, padding included.
    std::size_t bytesPerRow() const { return bytesPerRow_; }
    static constexpr std::size_t bitsPerComponent = BitmapImage::bitsPerComponent;

    // The composed pixel; (0, 0) is the top-left one. Coordinates must lie inside the capture.
    Rgba pixel(std::size_t x, std::size_t y) const;

    // The whole capture as an opaque RGBA bitmap with bytesPerRow() bytes a row, composed on the
    // first call and kept for the next ones.
    std::shared_ptr<const BitmapImage> bitmap() const;
    // The same, composed afresh into a bitmap of the caller's own.
    std::shared_ptr<BitmapImage> createBitmap() const;

    Rect extent() const override;
    FilterColor sample(Point point) const override;
    // A vertical line (a rendered column) composes the rows it reaches in one pass, into a
    // buffer one pixel wide; other lines are read point by point.
    void sampleLine(Point start, Point step, std::span<FilterColor> out) const override;

private:
    // Composes rows top .. top + out.height() - 1 of column x into `out` (one pixel wide), each
    // pixel exactly as the full capture has it.
    void composeColumn(std::size_t x, std::size_t top, BitmapImage& out) const;

    std::size_t width_;
    std::size_t height_;
    std::size_t bytesPerRow_;
    std::vector<Layer> layers_;  // back to front
    mutable std::mutex bitmapMutex_;
    mutable std::shared_ptr<const BitmapImage> bitmap_;
};

} // namespace platform

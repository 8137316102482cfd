/*
 * Adapts bitmaps and display captures to the Image interface. Each adapter forwards size and row
 * layout to the wrapped object as 64-bit values, takes bits per component from the wrapped type's
 * class-wide constant, and draws the whole picture at the origin at its own size. The make()
 * functions turn a null input into a null Image, while the bitmap adapter's constructor
 * substitutes an empty picture instead.
 */
#include "framework/display/Image.h"

#include <utility>

namespace velmora {

BitmapImageAdapter::BitmapImageAdapter(std::shared_ptr<const platform::BitmapImage> bitmap)
    : bitmap_(bitmap ? std::move(bitmap) : std::make_shared<const platform::BitmapImage>(0, 0)) {}

std::shared_ptr<const Image> BitmapImageAdapter::make(std::shared_ptr<const platform::BitmapImage> bitmap) {
    if (!bitmap) return nullptr;
    return std::make_shared<const BitmapImageAdapter>(std::move(bitmap));
}

std::int64_t BitmapImageAdapter::height() const { return static_cast<std::int64_t>(bitmap_->height()); }

platform::FilterImage BitmapImageAdapter::ciImage() const { return platform::FilterImage(bitmap_); }

std::int64_t BitmapImageAdapter::width() const { return static_cast<std::int64_t>(bitmap_->width()); }

std::int64_t BitmapImageAdapter::bitsPerComponent() const {
    // The same for every bitmap, since it is the type's constant, not a per-image value.
    return static_cast<std::int64_t>(platform::BitmapImage::bitsPerComponent);
}

std::int64_t BitmapImageAdapter::bytesPerRow() const { return static_cast<std::int64_t>(bitmap_->bytesPerRow()); }

void BitmapImageAdapter::drawTo(platform::BitmapContext& context) const {
    // A 640 by 480 bitmap fills the rectangle (0, 0, 640, 480).
    context.drawImage(platform::Rect(0, 0, static_cast<double>(width()), static_cast<double>(height())), *bitmap_);
}

DisplayImageAdapter::DisplayImageAdapter(std::shared_ptr<const platform::DisplayImage> capture)
    : capture_(std::move(capture)) {}

std::shared_ptr<const Image> DisplayImageAdapter::make(std::shared_ptr<const platform::DisplayImage> capture) {
    if (!capture) return nullptr;
    return std::make_shared<const DisplayImageAdapter>(std::move(capture));
}

std::int64_t DisplayImageAdapter::height() const { return static_cast<std::int64_t>(capture_->height()); }

platform::FilterImage DisplayImageAdapter::ciImage() const { return platform::FilterImage(capture_); }

std::int64_t DisplayImageAdapter::width() const { return static_cast<std::int64_t>(capture_->width()); }

std::int64_t DisplayImageAdapter::bitsPerComponent() const {
    return static_cast<std::int64_t>(platform::DisplayImage::bitsPerComponent);
}

std::int64_t DisplayImageAdapter::bytesPerRow() const { return static_cast<std::int64_t>(capture_->bytesPerRow()); }

void DisplayImageAdapter::drawTo(platform::BitmapContext& context) const {
    // Unlike ciImage(), drawing uses the capture's composed bitmap, so it pays for composing the
    // whole capture.
    context.drawImage(platform::Rect(0, 0, static_cast<double>(width()), static_cast<double>(height())),
                      *capture_->bitmap());
}

} // namespace velmora

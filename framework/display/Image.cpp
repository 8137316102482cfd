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
    return static_cast<std::int64_t>(platform::BitmapImage::bitsPerComponent);
}

std::int64_t BitmapImageAdapter::bytesPerRow() const { return static_cast<std::int64_t>(bitmap_->bytesPerRow()); }

void BitmapImageAdapter::drawTo(platform::BitmapContext& context) const {
    context.drawImage(platform::Rect(0, 0, static_cast<double>(width()), static_cast<double>(height())), *bitmap_);
}

} // namespace velmora

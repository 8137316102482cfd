#pragma once
// A picture as the screenshot comparison sees it: its size and stored layout, a lazy filter
// image of it, and drawing into a grey bitmap context. The reference picture and renderings are
// bitmaps, wrapped by BitmapImageAdapter; screen captures are composed only where they are read,
// wrapped by DisplayImageAdapter. Immutable; any thread.
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/BitmapImage.h"
#include "platform/graphics/DisplayImage.h"
#include "platform/graphics/FilterImage.h"

#include <cstdint>
#include <memory>

namespace velmora {

class Image {
public:
    Image() = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    virtual ~Image() = default;

    virtual std::int64_t height() const = 0;
    virtual platform::FilterImage ciImage() const = 0;
    virtual std::int64_t width() const = 0;
    virtual std::int64_t bitsPerComponent() const = 0;
    virtual std::int64_t bytesPerRow() const = 0;
    // Draws the whole picture into the rectangle (0, 0, width, height) of the context.
    virtual void drawTo(platform::BitmapContext& context) const = 0;
};

// A bitmap (a capture, a decoded resource, a rendering) as an Image, with the bitmap's own
// width, height, bits per component and bytes per row.
class BitmapImageAdapter final : public Image {
public:
    explicit BitmapImageAdapter(std::shared_ptr<const platform::BitmapImage> bitmap);
    // Null for a null bitmap.
    static std::shared_ptr<const Image> make(std::shared_ptr<const platform::BitmapImage> bitmap);

    const std::shared_ptr<const platform::BitmapImage>& bitmap() const { return bitmap_; }

    std::int64_t height() const override;
    platform::FilterImage ciImage() const override;
    std::int64_t width() const override;
    std::int64_t bitsPerComponent() const override;
    std::int64_t bytesPerRow() const override;
    void drawTo(platform::BitmapContext& context) const override;

private:
    std::shared_ptr<const platform::BitmapImage> bitmap_;
};

// A display capture as an Image: the filter image samples the capture pixel by pixel, so a
// comparison that reads one column never composes the rest; drawing composes the whole capture.
class DisplayImageAdapter final : public Image {
public:
    // `capture` must not be null.
    explicit DisplayImageAdapter(std::shared_ptr<const platform::DisplayImage> capture);
    // Null for a null capture.
    static std::shared_ptr<const Image> make(std::shared_ptr<const platform::DisplayImage> capture);

    const std::shared_ptr<const platform::DisplayImage>& capture() const { return capture_; }

    std::int64_t height() const override;
    platform::FilterImage ciImage() const override;
    std::int64_t width() const override;
    std::int64_t bitsPerComponent() const override;
    std::int64_t bytesPerRow() const override;
    void drawTo(platform::BitmapContext& context) const override;

private:
    std::shared_ptr<const platform::DisplayImage> capture_;
};

} // namespace velmora

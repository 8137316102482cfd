#pragma once
// What a window shows: a solid colour or a bitmap (from pixels, a PNG file or one of the
// desktop's built-in looks), stretched over the window when drawn. Immutable and cheap to copy
// (the bitmap is shared); any thread.
#include "platform/graphics/BitmapImage.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class DesktopPicture {
public:
    // Opaque white.
    DesktopPicture();

    static DesktopPicture solid(Rgba colour);
    // The bitmap is shown stretched to the window. A null bitmap reads as transparent.
    static DesktopPicture bitmap(std::shared_ptr<const BitmapImage> image, std::string description = "bitmap");
    // Decodes a PNG file; none (with a message in *error) when it cannot be read.
    static std::optional<DesktopPicture> pngFile(const std::string& path, std::string* error = nullptr);
    // The look of Keynote's presenter view: dark, with the current and next slide panes and the
    // notes area. Its leftmost column is what screenshot comparisons look at.
    static DesktopPicture presenterView();
    // A plain slide: light background with a title band whose colour depends on the number.
    static DesktopPicture slide(int number);

    // "#rrggbb" or "#rrggbbaa" (case-insensitive); none otherwise.
    static std::optional<Rgba> parseColour(std::string_view text);

    bool isSolid() const { return !image_; }
    Rgba colour() const { return colour_; }   // the solid colour
    const std::shared_ptr<const BitmapImage>& image() const { return image_; }
    // How the trace names it: "#ffffff", "presenter view", "slide 3", "picture.png".
    const std::string& description() const { return description_; }

    // Composites the picture source-over onto the target, stretched to the rectangle (pixels,
    // top-left origin, clipped to the target).
    void drawInto(BitmapImage& target, long x, long y, long width, long height) const;
    // The picture alone at the given pixel size.
    BitmapImage render(std::size_t width, std::size_t height) const;

private:
    Rgba colour_{255, 255, 255, 255};
    std::shared_ptr<const BitmapImage> image_;
    std::string description_;
};

} // namespace platform

#pragma once
// An image as a recipe: a picture, cropped, transformed or blended by filters, evaluated only
// where a rendering context asks for pixels. Building one reads no pixels; rendering a one-pixel
// column of a cropped, scaled or blended full-screen picture computes just that column.
//
// Working space has its origin at the bottom-left corner of the source picture, y growing
// upward, one unit per pixel. Colours are premultiplied RGBA in [0, 1]; outside its extent an
// image is transparent black. Transforms sample linearly between pixel centres and clamp to the
// input's extent, so scaling never blends in the transparent outside. Immutable; any thread.
#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/BitmapImage.h"
#include "platform/graphics/Rect.h"

#include <memory>

namespace platform {

struct FilterColor {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 0;
};

class FilterImage {
public:
    // One step of the recipe.
    class Node {
    public:
        Node() = default;
        Node(const Node&) = delete;
        Node& operator=(const Node&) = delete;
        virtual ~Node() = default;
        virtual Rect extent() const = 0;
        // The colour at a point of working space (the pixel that holds it).
        virtual FilterColor sample(Point point) const = 0;
    };

    // The empty image: null extent, transparent everywhere.
    FilterImage();
    // The picture's pixels, its bottom row at y 0. A null picture gives the empty image.
    explicit FilterImage(std::shared_ptr<const BitmapImage> bitmap);
    explicit FilterImage(std::shared_ptr<const Node> node);

    // Where the image may be non-transparent; the null rectangle for the empty image.
    Rect extent() const;
    FilterColor sample(Point point) const;

    // Transparent outside the rectangle.
    FilterImage croppedTo(const Rect& rect) const;
    // Moved through the transform (about the origin); a singular transform gives the empty image.
    FilterImage transformedBy(const AffineTransform& transform) const;

private:
    std::shared_ptr<const Node> node_;
};

} // namespace platform

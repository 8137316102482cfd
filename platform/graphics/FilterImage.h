#pragma once
// An image as a recipe: a picture, cropped, transformed or blended by filters, evaluated only
// where a rendering context asks for pixels. Building one reads no pixels; rendering a one-pixel
// column of a cropped, scaled or blended full-screen picture computes just that column, in one
// pass per step of the recipe, with buffers as long as the column.
//
// Working space has its origin at the bottom-left corner of the source picture, y growing
// upward, one unit per pixel. Colours are premultiplied RGBA in [0, 1]; outside its extent an
// image is transparent black. Transforms sample linearly between pixel centres and clamp to the
// input's extent, so scaling never blends in the transparent outside. Immutable; any thread.
#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/BitmapImage.h"
#include "platform/graphics/Rect.h"

#include <cstddef>
#include <memory>
#include <span>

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
        // The colours at out.size() points along a line: start, start + step, start + 2 * step...
        // Each reads as sample() reads it; nodes override this to compute a run of pixels (a
        // rendered column) in one pass instead of point by point. The default samples each point.
        virtual void sampleLine(Point start, Point step, std::span<FilterColor> out) const;
    };

    // The k-th point of a line as sampleLine() visits it.
    static Point pointOnLine(Point start, Point step, std::size_t k) {
        const auto at = static_cast<double>(k);
        return {start.x + at * step.x, start.y + at * step.y};
    }

    // The empty image: null extent, transparent everywhere.
    FilterImage();
    // The picture's pixels, its bottom row at y 0. A null picture gives the empty image.
    explicit FilterImage(std::shared_ptr<const BitmapImage> bitmap);
    explicit FilterImage(std::shared_ptr<const Node> node);

    // Where the image may be non-transparent; the null rectangle for the empty image.
    Rect extent() const;
    FilterColor sample(Point point) const;
    void sampleLine(Point start, Point step, std::span<FilterColor> out) const;

    // Transparent outside the rectangle.
    FilterImage croppedTo(const Rect& rect) const;
    // Moved through the transform (about the origin); a singular transform gives the empty image.
    FilterImage transformedBy(const AffineTransform& transform) const;

private:
    std::shared_ptr<const Node> node_;
};

} // namespace platform

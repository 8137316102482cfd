/*
 * Maps a rectangle by transforming its four corners and taking their bounds. Inverts a transform
 * by dividing the adjugate of its 2×2 part by the determinant, then solving for the translation.
 */
#include "platform/graphics/AffineTransform.h"

#include <algorithm>
#include <cmath>

namespace platform {

Rect AffineTransform::apply(const Rect& r) const {
    if (r.isNull()) return r;
    // Rotation, shear or a negative scale can move any corner to an extreme, so all four corners
    // are needed; a scale of -1 swaps minX and maxX.
    const Point corners[] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                             apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
    double x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Point& p : corners) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

std::optional<AffineTransform> AffineTransform::inverted() const {
    const double det = a * d - b * c;
    // a = d = 1e-200 gives a determinant that underflows to 0, so it is rejected here.
    if (det == 0 || !std::isfinite(det) || !std::isfinite(tx) || !std::isfinite(ty)) return std::nullopt;
    AffineTransform inv;
    inv.a = d / det;
    inv.b = -b / det;
    inv.c = -c / det;
    inv.d = a / det;
    // The inverse translation is the inverse matrix applied to -t, so inverting then applying
    // returns the original point.
    inv.tx = -(inv.a * tx + inv.c * ty);
    inv.ty = -(inv.b * tx + inv.d * ty);
    // Catches overflow in the division, as when a tiny but non-zero determinant makes the entries
    // infinite.
    if (!std::isfinite(inv.a) || !std::isfinite(inv.b) || !std::isfinite(inv.c) || !std::isfinite(inv.d) ||
        !std::isfinite(inv.tx) || !std::isfinite(inv.ty))
        return std::nullopt;
    return inv;
}

} // namespace platform

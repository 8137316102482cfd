#pragma once
// A 2-D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty. Any thread.
#include "platform/graphics/Rect.h"

#include <optional>

namespace platform {

struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform makeScale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform makeTranslation(double x, double y) { return {1, 0, 0, 1, x, y}; }

    bool isIdentity() const { return *this == identity(); }
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The smallest rectangle holding the transformed corners; the null rectangle stays null.
    Rect apply(const Rect& r) const;
    // None when the transform is singular (it flattens the plane) or not finite.
    std::optional<AffineTransform> inverted() const;

    bool operator==(const AffineTransform&) const = default;
};

} // namespace platform

/*
 * Converts hue, saturation and brightness to RGB by splitting the hue circle into six sectors.
 */
#include "platform/appkit/Color.h"

#include <algorithm>
#include <cmath>

namespace platform {

Color Color::calibrated(double hue, double saturation, double brightness, double alpha) {
    // A NaN component becomes 0, and any other value is clamped to 0–1.
    const auto unit = [](double value) { return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0); };
    const double h = unit(hue) * 6.0, s = unit(saturation), v = unit(brightness);
    // Hue 1.0 is the same red as 0.0.
    const int sector = static_cast<int>(std::floor(h)) % 6;
    const double f = h - std::floor(h);
    // Example: hue 0.5, saturation 1, brightness 1 gives h 3.0, sector 3 and f 0, so p 0 and q 1,
    // which yields the colour (0, 1, 1).
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (sector) {
    case 0: return {v, t, p, unit(alpha)};
    case 1: return {q, v, p, unit(alpha)};
    case 2: return {p, v, t, unit(alpha)};
    case 3: return {p, q, v, unit(alpha)};
    case 4: return {t, p, v, unit(alpha)};
    default: return {v, p, q, unit(alpha)};
    }
}

} // namespace platform

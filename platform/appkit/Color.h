#pragma once
// An RGBA colour, components from 0 to 1. Any thread (a plain value).
namespace platform {

struct Color {
    double red = 0, green = 0, blue = 0, alpha = 1;

    static Color black() { return {0, 0, 0, 1}; }
    static Color white() { return {1, 1, 1, 1}; }
    // A colour given by hue, saturation and brightness (each 0 to 1, clamped), converted to RGB.
    static Color calibrated(double hue, double saturation, double brightness, double alpha);

    bool operator==(const Color&) const = default;
};

} // namespace platform

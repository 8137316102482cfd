#include "platform/graphics/DisplayServices.h"

#include "platform/desktop/Desktop.h"

#include <cmath>
#include <vector>

namespace platform {

namespace {

// Multiplies every component by the alpha (the window's own transparency).
void fade(BitmapImage& image, double alpha) {
    const auto factor = static_cast<unsigned>(std::lround(std::clamp(alpha, 0.0, 1.0) * 256));
    for (std::size_t y = 0; y < image.height(); ++y) {
        std::uint8_t* p = image.row(y);
        for (std::size_t i = 0; i < image.width() * 4; ++i) p[i] = static_cast<std::uint8_t>((p[i] * factor) >> 8);
    }
}

} // namespace

Rect displayBounds(DisplayId display) {
    const auto screen = Desktop::current()->windowServer().screen(display);
    return screen ? screen->bounds : Rect();
}

std::shared_ptr<const BitmapImage> displayCreateImage(DisplayId display) {
    const auto desktop = Desktop::current();
    const auto screen = desktop->windowServer().screen(display);
    if (!screen) return nullptr;
    const std::size_t width = screen->pixelWidth(), height = screen->pixelHeight();
    if (width == 0 || height == 0) return nullptr;

    const std::size_t bytesPerRow = (width * 4 + kCaptureRowAlignment - 1) / kCaptureRowAlignment * kCaptureRowAlignment;
    auto capture = std::make_shared<BitmapImage>(width, height, bytesPerRow);
    capture->fill(Rgba::opaque(0, 0, 0));

    const Rect screenBounds = screen->bounds;
    const std::vector<DesktopWindow> windows = desktop->windowServer().windows();  // front-most first
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        const DesktopWindow& window = *it;
        if (!window.onScreen || window.alpha <= 0) continue;
        if (screenBounds.intersection(window.bounds).isEmpty()) continue;
        const auto left = std::lround((window.bounds.minX() - screenBounds.minX()) * screen->scale);
        const auto top = std::lround((window.bounds.minY() - screenBounds.minY()) * screen->scale);
        const auto right = std::lround((window.bounds.maxX() - screenBounds.minX()) * screen->scale);
        const auto bottom = std::lround((window.bounds.maxY() - screenBounds.minY()) * screen->scale);
        if (right <= left || bottom <= top) continue;
        if (window.alpha >= 1) {
            window.picture.drawInto(*capture, left, top, right - left, bottom - top);
            continue;
        }
        BitmapImage faded = window.picture.render(static_cast<std::size_t>(right - left),
                                                  static_cast<std::size_t>(bottom - top));
        fade(faded, window.alpha);
        capture->draw(faded, left, top, right - left, bottom - top);
    }
    return capture;
}

} // namespace platform

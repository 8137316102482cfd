/*
 * Takes a snapshot of a display by recording its visible windows as layers in display pixels, back
 * to front, and composes pixels from those layers only when they are read. createBitmap() draws
 * every layer over black into a full bitmap, and bitmap() caches that result behind a mutex.
 * composeColumn() repeats the same drawing on a target one pixel wide, so pixel(), sample() and
 * sampleLine() read single pixels or column runs without building the whole capture. As a filter
 * node the capture is flipped: a node point at y reads the row height - 1 - floor(y) from the top.
 */
#include "platform/graphics/DisplayImage.h"

#include "platform/desktop/Desktop.h"
#include "platform/graphics/DisplayServices.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {

// One on-screen window as the capture shows it: its rectangle in the display's pixels (top-left
// origin, possibly reaching past the display's edges), its picture and its transparency.
struct DisplayImage::Layer {
    DesktopPicture picture;
    // Edges in display pixels, with right and bottom exclusive, so right - left is the drawn
    // width; take() keeps only layers with a positive width and height.
    long left = 0;
    long top = 0;
    long right = 0;
    long bottom = 0;
    // take() skips windows with an alpha of 0 or below; values of 1 or more are drawn directly,
    // and lower ones are faded first.
    double alpha = 1;
};

namespace {

// Every composition fills its target with this colour before drawing any layer.
constexpr Rgba background = Rgba::opaque(0, 0, 0);

// Scales bytes to 0..1 and keeps them premultiplied, e.g. 255 reads 1.0 and 128 reads about 0.502.
FilterColor filterColour(Rgba p) {
    constexpr double scale = 1.0 / 255.0;
    return {p.r * scale, p.g * scale, p.b * scale, p.a * scale};
}

// Multiplies every component by the alpha (the window's own transparency).
void fade(BitmapImage& image, double alpha) {
    // The factor runs 0..256, e.g. alpha 0.5 gives 128, so a byte of 200 becomes (200 * 128) >> 8
    // = 100; alpha 1 gives 256, which leaves every byte unchanged. Alpha is scaled along with the
    // colours, so the pixels stay premultiplied.
    const auto factor = static_cast<unsigned>(std::lround(std::clamp(alpha, 0.0, 1.0) * 256));
    for (std::size_t y = 0; y < image.height(); ++y) {
        std::uint8_t* p = image.row(y);
        // Only width * 4 bytes of each row are touched; row padding is left as it is.
        for (std::size_t i = 0; i < image.width() * 4; ++i) p[i] = static_cast<std::uint8_t>((p[i] * factor) >> 8);
    }
}

} // namespace

std::shared_ptr<const DisplayImage> DisplayImage::take(std::uint32_t display) {
    const auto desktop = Desktop::current();
    // An unknown display gives no screen and so no capture.
    const auto screen = desktop->windowServer().screen(display);
    if (!screen) return nullptr;
    const std::size_t width = screen->pixelWidth(), height = screen->pixelHeight();
    if (width == 0 || height == 0) return nullptr;
    // Rounds the row length up to the alignment, e.g. width 100 is 400 bytes, padded to 448.
    const std::size_t bytesPerRow = (width * 4 + kCaptureRowAlignment - 1) / kCaptureRowAlignment * kCaptureRowAlignment;

    const Rect screenBounds = screen->bounds;
    // Walking this list in reverse stores layers back to front, and the drawing code relies on
    // that order, since each later layer is drawn over the earlier ones.
    const std::vector<DesktopWindow> windows = desktop->windowServer().windows();  // front-most first
    std::vector<Layer> layers;
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        const DesktopWindow& window = *it;
        if (!window.onScreen || window.alpha <= 0) continue;
        // Windows that reach only partly onto the display are kept, with edges that may lie
        // outside it.
        if (screenBounds.intersection(window.bounds).isEmpty()) continue;
        Layer layer;
        // Each edge is made relative to the display origin, scaled to pixels and rounded on its
        // own, so two windows that share an edge round to the same pixel, e.g. minX 110 on a
        // display at 100 with scale 2 gives left 20.
        layer.left = std::lround((window.bounds.minX() - screenBounds.minX()) * screen->scale);
        layer.top = std::lround((window.bounds.minY() - screenBounds.minY()) * screen->scale);
        layer.right = std::lround((window.bounds.maxX() - screenBounds.minX()) * screen->scale);
        layer.bottom = std::lround((window.bounds.maxY() - screenBounds.minY()) * screen->scale);
        // Rounding can shrink a very small window to no pixels, and such a window is dropped.
        if (layer.right <= layer.left || layer.bottom <= layer.top) continue;
        layer.picture = window.picture;
        layer.alpha = window.alpha;
        layers.push_back(std::move(layer));
    }
    // Nothing is drawn yet; the layers alone describe the capture.
    return std::make_shared<const DisplayImage>(width, height, bytesPerRow, std::move(layers));
}

DisplayImage::DisplayImage(std::size_t width, std::size_t height, std::size_t bytesPerRow, std::vector<Layer> layers)
    : width_(width), height_(height), bytesPerRow_(std::max(bytesPerRow, width * 4)), layers_(std::move(layers)) {}

DisplayImage::~DisplayImage() = default;

// The same drawing as createBitmap(), on a target one pixel wide: each picture is offset so that
// only the asked column lands on it, which keeps the sampling and blending arithmetic identical.
void DisplayImage::composeColumn(std::size_t x, std::size_t top, BitmapImage& out) const {
    // These are signed so they can be compared with layer edges, which may be negative.
    const auto px = static_cast<long>(x), first = static_cast<long>(top);
    const long end = first + static_cast<long>(out.height());
    out.fill(background);
    for (const Layer& layer : layers_) {
        // Skips layers that miss column x or the asked rows [first, end).
        if (px < layer.left || px >= layer.right || layer.bottom <= first || layer.top >= end) continue;
        const long width = layer.right - layer.left, height = layer.bottom - layer.top;
        if (layer.alpha >= 1) {
            layer.picture.drawInto(out, layer.left - px, layer.top - first, width, height);
            continue;
        }
        // Only the rows the window covers are faded and composited.
        const long from = std::max(layer.top, first), to = std::min(layer.bottom, end);
        BitmapImage faded(1, static_cast<std::size_t>(to - from));
        layer.picture.drawInto(faded, layer.left - px, layer.top - from, width, height);
        fade(faded, layer.alpha);
        // The faded rows land at their offset from the first asked row and are blended
        // source-over, as createBitmap() blends a whole faded layer.
        out.draw(faded, 0, from - first, 1, to - from);
    }
}

Rgba DisplayImage::pixel(std::size_t x, std::size_t y) const {
    BitmapImage out(1, 1);
    // A column run of one row, starting at y.
    composeColumn(x, y, out);
    return out.pixel(0, 0);
}

std::shared_ptr<BitmapImage> DisplayImage::createBitmap() const {
    auto capture = std::make_shared<BitmapImage>(width_, height_, bytesPerRow_);
    capture->fill(background);
    for (const Layer& layer : layers_) {
        const long width = layer.right - layer.left, height = layer.bottom - layer.top;
        if (layer.alpha >= 1) {
            layer.picture.drawInto(*capture, layer.left, layer.top, width, height);
            continue;
        }
        // The whole window is rendered at its pixel size, including any part beyond the display,
        // and is then clipped when drawn.
        BitmapImage faded = layer.picture.render(static_cast<std::size_t>(width), static_cast<std::size_t>(height));
        fade(faded, layer.alpha);
        capture->draw(faded, layer.left, layer.top, width, height);
    }
    return capture;
}

std::shared_ptr<const BitmapImage> DisplayImage::bitmap() const {
    std::lock_guard lock(bitmapMutex_);
    // The lock makes concurrent first calls compose only once, and every caller then shares the
    // same bitmap.
    if (!bitmap_) bitmap_ = createBitmap();
    return bitmap_;
}

Rect DisplayImage::extent() const { return Rect(0, 0, static_cast<double>(width_), static_cast<double>(height_)); }

FilterColor DisplayImage::sample(Point point) const {
    // The negated test also sends NaN coordinates to the transparent result.
    if (!(point.x >= 0 && point.y >= 0 && point.x < static_cast<double>(width_) &&
          point.y < static_cast<double>(height_)))
        return {};
    const auto column = static_cast<std::size_t>(point.x);
    // Node y 0 is the bottom row, e.g. height 1080 and y 0.5 read row 1079 from the top.
    const auto rowFromTop = height_ - 1 - static_cast<std::size_t>(point.y);
    return filterColour(pixel(column, rowFromTop));
}

void DisplayImage::sampleLine(Point start, Point step, std::span<FilterColor> out) const {
    const double width = static_cast<double>(width_), height = static_cast<double>(height_);
    // Only vertical lines with a unit step through a column inside the capture take the one-pass
    // path.
    if (step.x != 0 || (step.y != 1 && step.y != -1) || !(start.x >= 0 && start.x < width)) {
        Node::sampleLine(start, step, out);
        return;
    }
    auto inside = [&](std::size_t k) {
        const double y = FilterImage::pointOnLine(start, step, k).y;
        return y >= 0 && y < height;
    };
    auto rowFromTop = [&](std::size_t k) {
        return height_ - 1 - static_cast<std::size_t>(FilterImage::pointOnLine(start, step, k).y);
    };
    // Along a vertical line the points inside the height form one contiguous run; this finds its
    // start and end.
    std::size_t first = 0;
    while (first < out.size() && !inside(first)) ++first;
    std::size_t end = first;
    while (end < out.size() && inside(end)) ++end;
    std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(first), FilterColor{});
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(end), out.end(), FilterColor{});
    if (end == first) return;

    // Taking the min and max covers both step directions; a step of -1 walks downward in node
    // space, which is upward in rows from the top.
    const std::size_t top = std::min(rowFromTop(first), rowFromTop(end - 1));
    const std::size_t bottom = std::max(rowFromTop(first), rowFromTop(end - 1));
    BitmapImage column(1, bottom - top + 1);
    // Composes only the rows the run reaches, in one pass, e.g. 256 rows for a 256-point run.
    composeColumn(static_cast<std::size_t>(start.x), top, column);
    // Each point reads its own row, offset by the first composed row.
    for (std::size_t k = first; k < end; ++k) out[k] = filterColour(column.pixel(0, rowFromTop(k) - top));
}

} // namespace platform

/*
 * Builds the pictures windows show and draws them into bitmaps. A picture is either a solid colour
 * or a shared bitmap, and drawInto fills, stretches or composites it to match. The presenter view
 * is drawn once and kept for the whole run. Slide looks are drawn on demand and kept in a small
 * most-recent-first cache that all threads share behind a mutex. Colours are parsed from and
 * printed as hex text, and that text is also the description a solid picture is traced by.
 */
#include "platform/desktop/DesktopPicture.h"

#include "platform/graphics/PngDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <mutex>
#include <utility>

namespace platform {
namespace {

// Built-in looks are drawn once at this size and stretched when shown.
constexpr std::size_t lookWidth = 640;
constexpr std::size_t lookHeight = 360;

// Turns a rectangle given as fractions (0 to 1) of the image into rounded pixel edges, and takes
// the size from the rounded edges so that rectangles sharing a fraction meet without gaps. E.g. on
// 640×360, 0.03 to 0.60 across gives left 19 and width 384 − 19 = 365.
void fillFraction(BitmapImage& image, double x0, double y0, double x1, double y1, Rgba colour) {
    const auto w = static_cast<double>(image.width()), h = static_cast<double>(image.height());
    const long left = std::lround(x0 * w), top = std::lround(y0 * h);
    image.fill(left, top, std::lround(x1 * w) - left, std::lround(y1 * h) - top, colour);
}

std::shared_ptr<const BitmapImage> drawPresenterView() {
    auto image = std::make_shared<BitmapImage>(lookWidth, lookHeight);
    image->fill(Rgba::opaque(28, 28, 30));
    fillFraction(*image, 0, 0, 1, 0.06, Rgba::opaque(58, 58, 60));          // toolbar
    fillFraction(*image, 0.03, 0.12, 0.60, 0.62, Rgba::opaque(250, 250, 250));  // current slide
    fillFraction(*image, 0.64, 0.12, 0.97, 0.40, Rgba::opaque(200, 200, 204));  // next slide
    fillFraction(*image, 0.03, 0.68, 0.97, 0.95, Rgba::opaque(44, 44, 46));     // notes
    // Four note lines, each 0.06 lower and 0.1 shorter than the one before: the fourth spans 0.89
    // to 0.915 down and ends at 0.60 across.
    for (int line = 0; line < 4; ++line) {
        const double top = 0.71 + line * 0.06;
        fillFraction(*image, 0.05, top, 0.90 - line * 0.1, top + 0.025, Rgba::opaque(142, 142, 147));
    }
    return image;
}

// What a slide's look depends on: its title band colour and its number of text lines. Looks
// repeat every 30 slides, so neighbouring slides differ and a long show reuses looks.
struct SlideLook {
    int band = 0;
    int lines = 0;
    bool operator==(const SlideLook&) const = default;
};

// Title band colours cycle so neighbouring slides look different.
constexpr Rgba slideBands[] = {Rgba::opaque(0, 122, 255), Rgba::opaque(255, 149, 0), Rgba::opaque(52, 199, 89),
                               Rgba::opaque(175, 82, 222), Rgba::opaque(255, 59, 48), Rgba::opaque(90, 200, 250)};

// The band cycles with period 6 starting at slide 1, and the line count runs 2 to 6 with period 5,
// which gives the 30-slide repeat. The "+ 6" and "+ 5" keep zero and negative numbers in range.
// E.g. slide 7 gives band 0 and 4 lines, and slide 0 gives band 5 and 2 lines.
SlideLook slideLook(int number) {
    return {((number - 1) % 6 + 6) % 6, (number % 5 + 5) % 5 + 2};
}

std::shared_ptr<const BitmapImage> drawSlide(SlideLook look) {
    auto image = std::make_shared<BitmapImage>(lookWidth, lookHeight);
    image->fill(Rgba::opaque(245, 245, 240));
    fillFraction(*image, 0, 0.08, 1, 0.22, slideBands[look.band]);
    for (int line = 0; line < look.lines; ++line) {
        const double top = 0.32 + line * 0.1;
        fillFraction(*image, 0.1, top, 0.85, top + 0.04, Rgba::opaque(120, 120, 120));
    }
    return image;
}

// The looks drawn last, most recent first. Window updates ask for the shown slide again and
// again, so it is drawn once; the bound keeps a long show's memory flat (a window showing an
// older look keeps its own reference).
constexpr std::size_t keptSlideLooks = 4;

// On a hit the cached bitmap is reused, and on a miss it is drawn. Either way the entry moves to
// the front, and the oldest entry beyond keptSlideLooks is dropped. The statics are allocated and
// never deleted, so they are never destroyed at exit.
std::shared_ptr<const BitmapImage> slideImage(int number) {
    static auto* mutex = new std::mutex;
    static auto* kept = new std::deque<std::pair<SlideLook, std::shared_ptr<const BitmapImage>>>;
    const SlideLook look = slideLook(number);
    std::lock_guard lock(*mutex);
    auto found = std::find_if(kept->begin(), kept->end(), [&](const auto& entry) { return entry.first == look; });
    std::shared_ptr<const BitmapImage> image;
    if (found != kept->end()) {
        image = found->second;
        kept->erase(found);
    } else {
        image = drawSlide(look);
    }
    kept->emplace_front(look, image);
    // Only one entry is added per call, so a single pop keeps the size at the bound.
    if (kept->size() > keptSlideLooks) kept->pop_back();
    return image;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Alpha is left out when it is opaque, and parseColour reads both forms back: opaque red is
// "#ff0000", half-transparent red "#ff000080".
std::string colourText(Rgba c) {
    char text[16];
    if (c.a == 255)
        std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    else
        std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", c.r, c.g, c.b, c.a);
    return text;
}

// Scales each channel by alpha, rounding to nearest. E.g. 200 at alpha 128 gives (25600 + 127) /
// 255 = 100.
Rgba premultiplied(Rgba c) {
    auto scale = [&](std::uint8_t v) { return static_cast<std::uint8_t>((v * c.a + 127) / 255); };
    return {scale(c.r), scale(c.g), scale(c.b), c.a};
}

}  // namespace

// colour_ starts as opaque white, so the description starts as "#ffffff".
DesktopPicture::DesktopPicture() : description_(colourText(colour_)) {}

DesktopPicture DesktopPicture::solid(Rgba colour) {
    DesktopPicture picture;
    picture.colour_ = colour;
    picture.description_ = colourText(colour);
    return picture;
}

DesktopPicture DesktopPicture::bitmap(std::shared_ptr<const BitmapImage> image, std::string description) {
    DesktopPicture picture;
    // A null image becomes a 1×1 bitmap, so image_ is never null and isSolid stays false.
    if (!image) image = std::make_shared<const BitmapImage>(1, 1);
    picture.image_ = std::move(image);
    picture.description_ = std::move(description);
    return picture;
}

std::optional<DesktopPicture> DesktopPicture::pngFile(const std::string& path, std::string* error) {
    auto image = PngDecoder::decodeFile(path);
    if (!image) {
        if (error) *error = "cannot read the PNG picture \"" + path + "\"";
        return std::nullopt;
    }
    // The description is the file name after the last '/', or the whole path when it has no '/'.
    auto slash = path.find_last_of('/');
    return bitmap(std::move(image), slash == std::string::npos ? path : path.substr(slash + 1));
}

DesktopPicture DesktopPicture::presenterView() {
    // Drawn on first use and then shared by every presenter-view picture.
    static const auto image = drawPresenterView();
    return bitmap(image, "presenter view");
}

DesktopPicture DesktopPicture::slide(int number) {
    return bitmap(slideImage(number), "slide " + std::to_string(number));
}

std::optional<Rgba> DesktopPicture::parseColour(std::string_view text) {
    // Seven characters hold three hex pairs and nine hold four; alpha stays 255 when it is not
    // given. E.g. "#0080FF" gives r 0, g 128, b 255, a 255.
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
    std::uint8_t parts[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < (text.size() - 1) / 2; ++i) {
        int high = hexDigit(text[1 + 2 * i]), low = hexDigit(text[2 + 2 * i]);
        if (high < 0 || low < 0) return std::nullopt;
        parts[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return Rgba{parts[0], parts[1], parts[2], parts[3]};
}

void DesktopPicture::drawInto(BitmapImage& target, long x, long y, long width, long height) const {
    // An empty or inverted rectangle draws nothing.
    if (width <= 0 || height <= 0) return;
    if (image_) {
        target.draw(*image_, x, y, width, height);
        return;
    }
    // An opaque colour covers what lies beneath it, so a plain fill gives the same result as
    // compositing.
    if (colour_.a == 255) {
        target.fill(x, y, width, height, colour_);
        return;
    }
    // Translucent colour: composite through a one-pixel picture.
    BitmapImage pixel(1, 1);
    pixel.setPixel(0, 0, premultiplied(colour_));
    target.draw(pixel, x, y, width, height);
}

BitmapImage DesktopPicture::render(std::size_t width, std::size_t height) const {
    BitmapImage image(width, height);
    // The picture is drawn over the whole of a new image of the requested size.
    drawInto(image, 0, 0, static_cast<long>(width), static_cast<long>(height));
    return image;
}

}  // namespace platform

/*
 * Filter stores two optional image inputs under fixed keys, and outputImage() wraps both in a new
 * DifferenceBlendNode on every call. That node combines the inputs point by point, or a whole line
 * at a time. withName() accepts a single name.
 */
#include "platform/graphics/Filter.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace platform {

namespace {

constexpr std::string_view differenceBlendName = "CIDifferenceBlendMode";

// A null rectangle counts as absent, so the union with a null rectangle is the other rectangle.
Rect unionOf(const Rect& a, const Rect& b) {
    if (a.isNull()) return b;
    if (b.isNull()) return a;
    const double x0 = std::min(a.minX(), b.minX()), y0 = std::min(a.minY(), b.minY());
    const double x1 = std::max(a.maxX(), b.maxX()), y1 = std::max(a.maxY(), b.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// Difference blend on premultiplied colours: s + b - 2 * min(s * ab, b * as), which is |s - b|
// where both are opaque.
class DifferenceBlendNode final : public FilterImage::Node {
public:
    DifferenceBlendNode(FilterImage image, FilterImage background)
        : image_(std::move(image)), background_(std::move(background)),
          extent_(unionOf(image_.extent(), background_.extent())) {}

    Rect extent() const override { return extent_; }

    FilterColor sample(Point point) const override { return blend(image_.sample(point), background_.sample(point)); }

    // Both inputs a line at a time: the image into `out`, the background beside it.
    void sampleLine(Point start, Point step, std::span<FilterColor> out) const override {
        image_.sampleLine(start, step, out);
        // A buffer the size of the line is allocated on every call.
        std::vector<FilterColor> background(out.size());
        background_.sampleLine(start, step, background);
        for (std::size_t k = 0; k < out.size(); ++k) out[k] = blend(out[k], background[k]);
    }

    static FilterColor blend(const FilterColor& s, const FilterColor& b) {
        // For opaque inputs with s 0.8 and b 0.3, this gives 0.8 + 0.3 - 2 * 0.3 = 0.5; alpha is
        // the source-over union, e.g. 0.5 and 0.5 give 0.75.
        auto channel = [&](double sc, double bc) { return sc + bc - 2 * std::min(sc * b.a, bc * s.a); };
        return {channel(s.r, b.r), channel(s.g, b.g), channel(s.b, b.b), s.a + b.a - s.a * b.a};
    }

private:
    FilterImage image_;
    FilterImage background_;
    Rect extent_;
};

} // namespace

std::shared_ptr<Filter> Filter::withName(std::string_view name) {
    // Any other name gives no filter.
    if (name != differenceBlendName) return nullptr;
    // The constructor is private, which rules out make_shared.
    return std::shared_ptr<Filter>(new Filter(std::string(name)));
}

void Filter::setDefaults() {
    image_.reset();
    background_.reset();
}

bool Filter::setValue(std::optional<FilterImage> image, std::string_view key) {
    if (key == kInputImageKey) {
        image_ = std::move(image);
        return true;
    }
    if (key == kInputBackgroundImageKey) {
        background_ = std::move(image);
        return true;
    }
    return false;
}

std::optional<FilterImage> Filter::valueForKey(std::string_view key) const {
    if (key == kInputImageKey) return image_;
    if (key == kInputBackgroundImageKey) return background_;
    // A fresh output node is built on each request.
    if (key == kOutputImageKey) return outputImage();
    return std::nullopt;
}

std::optional<FilterImage> Filter::outputImage() const {
    if (!image_ || !background_) return std::nullopt;
    return FilterImage(std::make_shared<DifferenceBlendNode>(*image_, *background_));
}

} // namespace platform

/*
 * FilterImage is a handle to an immutable graph of nodes, and each node gives an extent and
 * answers point and line samples in a space whose y grows upward, with pixel centres at +0.5.
 * Bitmaps form the leaves, and crops, whole-pixel translations and general affine transforms wrap
 * an input. A null bitmap or node becomes a shared empty node, so node_ is never null. The base
 * sampleLine() reads point by point; crop and transform narrow a line to the run inside their
 * bounds and pass whole runs down, so a vertical column can reach a node with a faster column path
 * in a single call.
 */
#include "platform/graphics/FilterImage.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace platform {

namespace {

// No extent; every point is transparent, and lines use the base per-point loop.
class EmptyNode final : public FilterImage::Node {
public:
    Rect extent() const override { return Rect::null(); }
    FilterColor sample(Point) const override { return {}; }
};

class BitmapNode final : public FilterImage::Node {
public:
    // The bitmap must be non-null, since its size is read here; FilterImage creates this node only
    // for a non-null bitmap.
    explicit BitmapNode(std::shared_ptr<const BitmapImage> bitmap)
        : bitmap_(std::move(bitmap)), width_(static_cast<double>(bitmap_->width())),
          height_(static_cast<double>(bitmap_->height())) {}

    Rect extent() const override { return Rect(0, 0, width_, height_); }

    FilterColor sample(Point point) const override {
        // The negated test also rejects NaN.
        if (!(point.x >= 0 && point.y >= 0 && point.x < width_ && point.y < height_)) return {};
        const auto column = static_cast<std::size_t>(point.x);
        // Flips y, e.g. with height 4 a point at y 0.5 reads row 3 from the top.
        const auto rowFromTop = bitmap_->height() - 1 - static_cast<std::size_t>(point.y);
        const std::uint8_t* p = bitmap_->row(rowFromTop) + column * 4;
        constexpr double scale = 1.0 / 255.0;
        return {p[0] * scale, p[1] * scale, p[2] * scale, p[3] * scale};
    }

    void sampleLine(Point start, Point step, std::span<FilterColor> out) const override {
        // The qualified call reads each point without virtual dispatch.
        for (std::size_t k = 0; k < out.size(); ++k) out[k] = BitmapNode::sample(FilterImage::pointOnLine(start, step, k));
    }

private:
    std::shared_ptr<const BitmapImage> bitmap_;
    double width_;
    double height_;
};

// A rectangle's edges, read once: sampling tests every point against them.
struct Bounds {
    explicit Bounds(const Rect& rect)
        : isNull(rect.isNull()), minX(rect.minX()), minY(rect.minY()), maxX(rect.maxX()), maxY(rect.maxY()) {}

    bool contains(Point point) const {
        // The intervals are half-open, so a point exactly on maxX or maxY is outside, and a null
        // rectangle contains no point.
        return !isNull && point.x >= minX && point.x < maxX && point.y >= minY && point.y < maxY;
    }

    bool isNull;
    double minX, minY, maxX, maxY;
};

// The indices [first, end) of a line's points that lie inside the bounds. A rectangle is convex,
// so the points inside form one run.
struct Run {
    std::size_t first = 0;
    std::size_t end = 0;
};

// Costs time proportional to count; a line that starts inside gives first 0.
Run insideRun(const Bounds& bounds, Point start, Point step, std::size_t count) {
    Run run;
    while (run.first < count && !bounds.contains(FilterImage::pointOnLine(start, step, run.first))) ++run.first;
    run.end = run.first;
    while (run.end < count && bounds.contains(FilterImage::pointOnLine(start, step, run.end))) ++run.end;
    return run;
}

// Points outside the run read as transparent.
void clearOutside(std::span<FilterColor> out, Run run) {
    std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(run.first), FilterColor{});
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(run.end), out.end(), FilterColor{});
}

class CropNode final : public FilterImage::Node {
public:
    CropNode(FilterImage input, const Rect& rect)
        : input_(std::move(input)), extent_(input_.extent().intersection(rect)), bounds_(extent_) {}

    Rect extent() const override { return extent_; }

    FilterColor sample(Point point) const override {
        return bounds_.contains(point) ? input_.sample(point) : FilterColor{};
    }

    void sampleLine(Point start, Point step, std::span<FilterColor> out) const override {
        const Run run = insideRun(bounds_, start, step, out.size());
        clearOutside(out, run);
        // The input gets only the inside run, as a line restarting at the run's first point with
        // the same step.
        if (run.end > run.first)
            input_.sampleLine(FilterImage::pointOnLine(start, step, run.first), step,
                              out.subspan(run.first, run.end - run.first));
    }

private:
    FilterImage input_;
    Rect extent_;
    Bounds bounds_;
};

class TransformNode final : public FilterImage::Node {
public:
    TransformNode(FilterImage input, const AffineTransform& transform, const AffineTransform& inverse)
        : input_(std::move(input)), inputBounds_(input_.extent()), inverse_(inverse),
          extent_(transform.apply(input_.extent())), bounds_(extent_) {}

    Rect extent() const override { return extent_; }

    FilterColor sample(Point point) const override {
        if (!bounds_.contains(point)) return {};
        const Point source = inverse_.apply(point);
        // Linear interpolation between the four pixel centres around the source point.
        const double u = source.x - 0.5, v = source.y - 0.5;
        const double i = std::floor(u), j = std::floor(v);
        const double fx = u - i, fy = v - j;
        FilterColor out;
        const double columns[] = {i, i + 1}, rows[] = {j, j + 1};
        const double wx[] = {1 - fx, fx}, wy[] = {1 - fy, fy};
        for (int r = 0; r < 2; ++r) {
            // Zero weights are skipped, so a point exactly on a centre reads only one pixel.
            if (wy[r] == 0) continue;
            for (int c = 0; c < 2; ++c) {
                const double weight = wx[c] * wy[r];
                if (weight == 0) continue;
                // Neighbours past the input's edge are clamped to the edge centres, so border
                // pixels repeat instead of fading to transparent.
                const FilterColor s = input_.sample(clampedCentre(columns[c], rows[r]));
                out.r += weight * s.r;
                out.g += weight * s.g;
                out.b += weight * s.b;
                out.a += weight * s.a;
            }
        }
        return out;
    }

    // A vertical line through an axis-aligned transform of an input with whole-pixel edges (a
    // column of a scaled picture): every point reads the same one or two input columns, so those
    // are sampled once, over the rows the line reaches, and interpolated from there exactly as
    // sample() does. Anything else is sampled point by point.
    void sampleLine(Point start, Point step, std::span<FilterColor> out) const override {
        if (!columnReadable(step)) {
            Node::sampleLine(start, step, out);
            return;
        }
        const Run run = insideRun(bounds_, start, step, out.size());
        clearOutside(out, run);
        if (run.end == run.first) return;

        auto sourceRow = [&](std::size_t k) { return inverse_.apply(FilterImage::pointOnLine(start, step, k)).y - 0.5; };
        // With a vertical step and both coupling terms of the inverse at zero, every point maps to
        // the same source x, so the horizontal weights are worked out once.
        const double u = inverse_.apply(FilterImage::pointOnLine(start, step, run.first)).x - 0.5;
        const double i = std::floor(u), fx = u - i;
        const double wx[] = {1 - fx, fx};
        // Rows are clamped to the input like sample()'s centres are; j is monotonic along the line.
        const double firstRow = std::floor(sourceRow(run.first)), lastRow = std::floor(sourceRow(run.end - 1));
        const double low = clampRow(std::min(firstRow, lastRow)), high = clampRow(std::max(firstRow, lastRow) + 1);
        // E.g. source rows 10 through 19 give low 10 and high 20, which is 11 rows, the extra one
        // for the lower interpolation neighbour.
        const auto rows = static_cast<std::size_t>(high - low) + 1;
        // A line that skips most of the rows it spans (a strong shrink) is cheaper point by point.
        if (rows > 4 * (run.end - run.first) + 4) {
            Node::sampleLine(start, step, out);
            return;
        }
        std::vector<FilterColor> columns[2];
        for (int c = 0; c < 2; ++c) {
            if (wx[c] == 0) continue;
            columns[c].resize(rows);
            // Reads upward from row low, so columns[c][n] holds input row low + n, at the same
            // clamped column centre that sample() uses.
            input_.sampleLine({clampCentre(i + c + 0.5, inputBounds_.minX, inputBounds_.maxX), low + 0.5}, {0, 1},
                              columns[c]);
        }
        for (std::size_t k = run.first; k < run.end; ++k) {
            const double v = sourceRow(k);
            const double j = std::floor(v), fy = v - j;
            const double wy[] = {1 - fy, fy};
            FilterColor value;
            for (int r = 0; r < 2; ++r) {
                if (wy[r] == 0) continue;
                // clampRow keeps j + r inside [low, high], so the index lies within the sampled
                // rows.
                const auto row = static_cast<std::size_t>(clampRow(j + r) - low);
                for (int c = 0; c < 2; ++c) {
                    const double weight = wx[c] * wy[r];
                    if (weight == 0) continue;
                    const FilterColor& s = columns[c][row];
                    value.r += weight * s.r;
                    value.g += weight * s.g;
                    value.b += weight * s.b;
                    value.a += weight * s.a;
                }
            }
            out[k] = value;
        }
    }

private:
    // Whole-pixel input edges make clampRow() choose the same rows as sample()'s clampCentre(),
    // which keeps both paths' results equal.
    bool columnReadable(Point step) const {
        auto whole = [](double v) { return std::isfinite(v) && v == std::floor(v); };
        return step.x == 0 && inverse_.b == 0 && inverse_.c == 0 && !inputBounds_.isNull &&
               whole(inputBounds_.minX) && whole(inputBounds_.maxX) && whole(inputBounds_.minY) &&
               whole(inputBounds_.maxY) && inputBounds_.maxX - inputBounds_.minX >= 1 &&
               inputBounds_.maxY - inputBounds_.minY >= 1;
    }

    // The input row whose centre sample() reads for row j (edges whole, at least one row).
    double clampRow(double j) const { return std::clamp(j, inputBounds_.minY, inputBounds_.maxY - 1); }

    static double clampCentre(double centre, double low, double high) {
        // An input narrower than one pixel is read at its middle.
        if (high - low < 1) return (low + high) / 2;
        return std::clamp(centre, low + 0.5, high - 0.5);
    }

    Point clampedCentre(double column, double row) const {
        return {clampCentre(column + 0.5, inputBounds_.minX, inputBounds_.maxX),
                clampCentre(row + 0.5, inputBounds_.minY, inputBounds_.maxY)};
    }

    FilterImage input_;
    Bounds inputBounds_;
    AffineTransform inverse_;
    Rect extent_;
    Bounds bounds_;
};

class TranslateNode final : public FilterImage::Node {
public:
    // Whole-pixel offsets keep the pixels unchanged: sampling only shifts the point, and lines use
    // the base per-point loop.
    TranslateNode(FilterImage input, double dx, double dy)
        : input_(std::move(input)), dx_(dx), dy_(dy),
          extent_(AffineTransform::makeTranslation(dx, dy).apply(input_.extent())) {}

    Rect extent() const override { return extent_; }
    FilterColor sample(Point point) const override { return input_.sample({point.x - dx_, point.y - dy_}); }

private:
    FilterImage input_;
    double dx_;
    double dy_;
    Rect extent_;
};

const std::shared_ptr<const FilterImage::Node>& emptyNode() {
    // A heap copy that is never freed keeps the returned reference valid even during static
    // destruction; every default or null-input image shares it.
    static const auto* node = new std::shared_ptr<const FilterImage::Node>(std::make_shared<EmptyNode>());
    return *node;
}

} // namespace

FilterImage::FilterImage() : node_(emptyNode()) {}

FilterImage::FilterImage(std::shared_ptr<const BitmapImage> bitmap)
    : node_(bitmap ? std::make_shared<BitmapNode>(std::move(bitmap)) : emptyNode()) {}

// A null node is replaced by the empty one.
FilterImage::FilterImage(std::shared_ptr<const Node> node) : node_(node ? std::move(node) : emptyNode()) {}

Rect FilterImage::extent() const { return node_->extent(); }

FilterColor FilterImage::sample(Point point) const { return node_->sample(point); }

void FilterImage::sampleLine(Point start, Point step, std::span<FilterColor> out) const {
    node_->sampleLine(start, step, out);
}

void FilterImage::Node::sampleLine(Point start, Point step, std::span<FilterColor> out) const {
    for (std::size_t k = 0; k < out.size(); ++k) out[k] = sample(pointOnLine(start, step, k));
}

FilterImage FilterImage::croppedTo(const Rect& rect) const {
    return FilterImage(std::make_shared<CropNode>(*this, rect));
}

FilterImage FilterImage::transformedBy(const AffineTransform& transform) const {
    if (transform.isIdentity()) return *this;
    const auto inverse = transform.inverted();
    // A transform without an inverse gives an empty image.
    if (!inverse) return FilterImage();
    // Whole-pixel moves keep pixels as they are; everything else is resampled.
    if (transform.a == 1 && transform.b == 0 && transform.c == 0 && transform.d == 1 &&
        transform.tx == std::floor(transform.tx) && transform.ty == std::floor(transform.ty))
        return FilterImage(std::make_shared<TranslateNode>(*this, transform.tx, transform.ty));
    // Any other transform resamples the input with linear interpolation.
    return FilterImage(std::make_shared<TransformNode>(*this, transform, *inverse));
}

} // namespace platform

/*
 * Rectangle queries read a standardized copy, so a rectangle of negative size answers like its
 * mirror with positive size. The null rectangle is marked by an infinite origin, and most queries
 * check for it first. Intersection and equality both compare standardized copies, while the
 * dictionary and text forms write the raw fields.
 */
#include "platform/graphics/Rect.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace platform {

namespace {
constexpr double infinity = std::numeric_limits<double>::infinity();
} // namespace

Rect Rect::null() { return Rect(infinity, infinity, 0, 0); }

Rect Rect::standardized() const {
    if (isNull()) return null();
    Rect r = *this;
    // A negative width moves the origin to the other edge: (10, 0, -4, 2) becomes (6, 0, 4, 2).
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

double Rect::minX() const { return standardized().origin.x; }
double Rect::minY() const { return standardized().origin.y; }
double Rect::maxX() const {
    Rect r = standardized();
    return r.origin.x + r.size.width;
}
double Rect::maxY() const {
    Rect r = standardized();
    return r.origin.y + r.size.height;
}
// fabs gives the same width as standardizing would, without making the copy.
double Rect::width() const { return isNull() ? 0 : std::fabs(size.width); }
double Rect::height() const { return isNull() ? 0 : std::fabs(size.height); }

// Infinity in either coordinate counts as null, not only the exact value null() builds.
bool Rect::isNull() const { return std::isinf(origin.x) || std::isinf(origin.y); }

bool Rect::isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }

Rect Rect::intersection(const Rect& other) const {
    if (isNull() || other.isNull()) return null();
    Rect a = standardized();
    Rect b = other.standardized();
    double x0 = std::max(a.minX(), b.minX());
    double y0 = std::max(a.minY(), b.minY());
    double x1 = std::min(a.maxX(), b.maxX());
    double y1 = std::min(a.maxY(), b.maxY());
    // Only strictly separated rectangles give null. (0, 0, 10, 10) and (10, 0, 5, 5) meet in (10,
    // 0, 0, 5), a zero-width edge. A second rectangle starting at x 11 gives x1 10 < x0 11, and so
    // null.
    if (x1 < x0 || y1 < y0) return null();
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Dictionary Rect::dictionaryRepresentation() const {
    // Writes the raw fields, not the standardized ones, so a negative size and the null
    // rectangle's infinite origin go out as they are.
    return Dictionary{{"X", origin.x}, {"Y", origin.y}, {"Width", size.width}, {"Height", size.height}};
}

std::optional<Rect> Rect::makeFromDictionary(const Dictionary& dictionary) {
    auto x = dictionary.get("X").doubleValue();
    auto y = dictionary.get("Y").doubleValue();
    auto width = dictionary.get("Width").doubleValue();
    auto height = dictionary.get("Height").doubleValue();
    // All four keys must hold numbers. One missing or non-numeric key fails the whole read rather
    // than defaulting to 0.
    if (!x || !y || !width || !height) return std::nullopt;
    return Rect(*x, *y, *width, *height);
}

std::optional<Rect> Rect::makeFromDictionary(const Value& value) {
    const Dictionary* dictionary = value.dictionaryValue();
    if (!dictionary) return std::nullopt;
    return makeFromDictionary(*dictionary);
}

std::string Rect::description() const {
    std::string text = "(";
    for (double part : {origin.x, origin.y, size.width, size.height}) {
        if (text.size() > 1) text.append(", ");
        // 32 characters hold the shortest form of any double. The null rectangle prints as (inf,
        // inf, 0, 0).
        char buffer[32];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, part).ptr;
        text.append(buffer, end);
    }
    text.push_back(')');
    return text;
}

bool Rect::operator==(const Rect& other) const {
    // A null rectangle equals every other null rectangle, whatever its size fields, and equals
    // nothing else.
    if (isNull() || other.isNull()) return isNull() && other.isNull();
    Rect a = standardized();
    Rect b = other.standardized();
    return a.origin == b.origin && a.size == b.size;
}

} // namespace platform

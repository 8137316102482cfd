#pragma once
// Plain geometry values of the window server and the screens: points, sizes and rectangles in
// doubles. A rectangle may have a negative size; every query reads its standardized form. The
// null rectangle (no position at all, the result of intersecting disjoint rectangles) has an
// infinite origin and zero size. Any thread.
#include "platform/foundation/Value.h"

#include <optional>
#include <string>

namespace platform {

struct Point {
    double x = 0;
    double y = 0;

    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;

    bool operator==(const Size&) const = default;
};

class Rect {
public:
    Rect() = default;
    Rect(Point at, Size extent) : origin(at), size(extent) {}
    Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}

    static Rect null();

    Point origin;
    Size size;

    // Same rectangle with non-negative width and height.
    Rect standardized() const;

    double minX() const;
    double minY() const;
    double maxX() const;
    double maxY() const;
    double width() const;   // never negative; 0 for the null rectangle
    double height() const;  // never negative; 0 for the null rectangle
    double area() const { return width() * height(); }

    bool isNull() const;   // the null rectangle
    bool isEmpty() const;  // null, or zero width or height

    // The common part, or the null rectangle when the two do not meet. Rectangles that only touch
    // give a rectangle of zero width or height at the shared edge.
    Rect intersection(const Rect& other) const;

    // The window server's form: numbers under "X", "Y", "Width" and "Height".
    Dictionary dictionaryRepresentation() const;
    // Reads that form back; none when a key is missing or does not hold a number.
    static std::optional<Rect> makeFromDictionary(const Dictionary& dictionary);
    static std::optional<Rect> makeFromDictionary(const Value& value);

    // "(x, y, width, height)", each number in its shortest exact form ("1920", "0.5").
    std::string description() const;

    // Equal position and size once standardized; all null rectangles are equal.
    bool operator==(const Rect& other) const;
    bool operator!=(const Rect& other) const { return !(*this == other); }
};

} // namespace platform

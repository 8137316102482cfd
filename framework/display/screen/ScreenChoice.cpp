/*
 * Chooses the screen that shows another application's window. Each system screen's display bounds
 * are intersected with the window bounds, the pairs are stable-sorted by ascending intersection
 * area, and the last entry wins. Before choosing, display() logs the window bounds and the sorted
 * list through the resolved host's logger, if there is one. The local helpers only format areas
 * and that list for the log records.
 */
#include "framework/display/screen/ScreenChoice.h"

#include "framework/display/screen/ScreenDisplay.h"
#include "framework/presentation/host/PresentationHost.h"
#include "platform/graphics/DisplayServices.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <utility>

namespace velmora {

namespace {

// Shortest form that reads back the same number ("2073600", "0.5").
std::string number(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string describe(const std::vector<ScreenIntersection>& intersections) {
    std::ostringstream text;
    text << "[";
    for (std::size_t i = 0; i < intersections.size(); ++i) {
        const auto& entry = intersections[i];
        if (i > 0) text << ", ";
        // Disjoint rectangles meet in the null rectangle, whose origin is infinite.
        text << "screen " << entry.screen->displayId() << " "
             << (entry.intersection.isNull() ? std::string("none") : entry.intersection.description()) << " area "
             << number(entry.area());
    }
    text << "]";
    return text.str();
}

} // namespace

double ScreenIntersection::area() const {
    const double value = intersection.width() * intersection.height();
    // A NaN product becomes 0, so the less-than comparison the sort relies on stays consistent.
    return std::isnan(value) ? 0.0 : value;
}

ScreenChoice::ScreenChoice(std::shared_ptr<const PresentationHostProtocol> host) : host_(std::move(host)) {}

std::vector<ScreenIntersection> ScreenChoice::sortedScreenIntersections(const platform::Rect& bounds) {
    std::vector<ScreenIntersection> intersections;
    for (auto& screen : ScreenDisplay::screens()) {
        // The intersection uses displayBounds for the identifier, not the Display's frame, because
        // window bounds are in global display space.
        const platform::Rect intersection = platform::displayBounds(screen->displayId()).intersection(bounds);
        intersections.push_back({std::move(screen), intersection});
    }
    // The stable sort keeps the system's order for ties: with two screens both at area 0, back()
    // is the later one.
    std::stable_sort(intersections.begin(), intersections.end(),
                     [](const ScreenIntersection& a, const ScreenIntersection& b) { return a.area() < b.area(); });
    return intersections;
}

std::shared_ptr<const Display> ScreenChoice::display(const ApplicationWindowProtocol& window) const {
    const auto host = PresentationHost::resolve(host_);
    const auto logger = host ? host->logger() : nullptr;
    const platform::Rect bounds = window.bounds();
    if (logger) logger->log(LogLevel::debug, window, "application window screen: " + bounds.description());

    auto intersections = sortedScreenIntersections(bounds);
    if (logger) logger->log(LogLevel::debug, window, "screens sorted by area: " + describe(intersections));

    if (intersections.empty()) return nullptr;
    // The vector is local and dropped afterwards, so the largest-area screen is moved out rather
    // than copied.
    return std::move(intersections.back().screen);
}

// Every window finds its screen the same way, whichever type lists it.
std::shared_ptr<const Display> ApplicationWindowProtocol::display() const { return ScreenChoice().display(*this); }

} // namespace velmora

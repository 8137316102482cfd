/*
 * Builds Screen objects from the desktop's displays and flips rectangles between the desktop's
 * y-down display space and the y-up screen space. screens() treats the first display as the main
 * one and flips every frame against its height. The one-argument conversions read that height from
 * the desktop again on each call.
 */
#include "platform/appkit/Screen.h"

#include "platform/desktop/Desktop.h"

namespace platform {

namespace {

double mainDisplayHeight() {
    const auto screens = Desktop::current()->screens();
    // With no displays the height is 0, so the flip turns y into -maxY.
    return screens.empty() ? 0 : screens.front().bounds.height();
}

} // namespace

Screen::Screen(std::uint32_t displayID, Rect frame) : displayID_(displayID), frame_(frame) {
    deviceDescription_.set(screenNumberKey, Value(static_cast<long long>(displayID)));
}

std::vector<std::shared_ptr<Screen>> Screen::screens() {
    const auto displays = Desktop::current()->screens();
    std::vector<std::shared_ptr<Screen>> result;
    if (displays.empty()) return result;
    const double mainHeight = displays.front().bounds.height();
    result.reserve(displays.size());
    for (const auto& display : displays)
        result.push_back(std::make_shared<Screen>(display.displayId, screenRectFromDisplayRect(display.bounds, mainHeight)));
    return result;
}

std::shared_ptr<Screen> Screen::mainScreen() {
    auto all = screens();
    return all.empty() ? nullptr : all.front();
}

// Example: with a main height of 900, the display rect (0, 100, 200, 50) has maxY 150 and becomes
// the screen rect (0, 750, 200, 50). Standardizing first makes a negative width or height flip
// around its real corners.
Rect Screen::screenRectFromDisplayRect(const Rect& displayRect, double mainHeight) {
    const Rect r = displayRect.standardized();
    return Rect(r.minX(), mainHeight - r.maxY(), r.width(), r.height());
}

Rect Screen::displayRectFromScreenRect(const Rect& screenRect, double mainHeight) {
    // The flip is its own inverse.
    const Rect r = screenRect.standardized();
    return Rect(r.minX(), mainHeight - r.maxY(), r.width(), r.height());
}

Rect Screen::screenRectFromDisplayRect(const Rect& displayRect) {
    return screenRectFromDisplayRect(displayRect, mainDisplayHeight());
}

Rect Screen::displayRectFromScreenRect(const Rect& screenRect) {
    return displayRectFromScreenRect(screenRect, mainDisplayHeight());
}

} // namespace platform

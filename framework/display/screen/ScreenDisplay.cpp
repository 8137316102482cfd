/*
 * Presents each system screen as a Display. Its identifier is read once, when it is built, from
 * the screen's device description, and its image is a lazily created capture of that display.
 */
#include "framework/display/screen/ScreenDisplay.h"

#include "framework/display/window/WindowInfoKeys.h"
#include "platform/graphics/DisplayServices.h"

#include <limits>
#include <utility>

namespace velmora {

namespace {

std::uint32_t screenNumber(const platform::Screen& screen) {
    const auto* value = screen.deviceDescription().find(platform::Screen::screenNumberKey);
    if (!value) return 0;
    const auto number = exactInt64(*value);
    // A missing entry, a value exactInt64 rejects, or one outside 0 to 4294967295 all give 0.
    if (!number || *number < 0 || *number > std::numeric_limits<std::uint32_t>::max()) return 0;
    return static_cast<std::uint32_t>(*number);
}

} // namespace

// screen_ is declared before displayId_, so it is already set when it is dereferenced here.
ScreenDisplay::ScreenDisplay(std::shared_ptr<const platform::Screen> screen)
    : screen_(std::move(screen)), displayId_(screenNumber(*screen_)) {}

std::vector<std::shared_ptr<const Display>> ScreenDisplay::screens() {
    std::vector<std::shared_ptr<const Display>> displays;
    for (auto& screen : platform::Screen::screens())
        if (screen) displays.push_back(std::make_shared<const ScreenDisplay>(std::move(screen)));
    return displays;
}

std::shared_ptr<const Image> ScreenDisplay::image() const {
    // Lazy: the comparison reads one column of the capture, which then costs only its height.
    return DisplayImageAdapter::make(platform::displayCreateLazyImage(displayId_));
}

} // namespace velmora

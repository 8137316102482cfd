#pragma once
// One screen of the desktop: its display identifier, its bounds in the global display space
// (points, origin at the top-left corner of the main display, y growing downward) and its
// backing scale (pixels per point). The main screen (the one with the menu bar) comes first in
// the desktop's list and has its origin at (0, 0). A plain value; any thread.
#include "platform/graphics/Rect.h"

#include <cstdint>
#include <string>

namespace platform {

struct DesktopScreen {
    std::uint32_t displayId = 0;
    Rect bounds;        // points, global display space
    double scale = 1;   // pixels per point

    std::size_t pixelWidth() const { return static_cast<std::size_t>(bounds.width() * scale + 0.5); }
    std::size_t pixelHeight() const { return static_cast<std::size_t>(bounds.height() * scale + 0.5); }

    bool operator==(const DesktopScreen&) const = default;
};

} // namespace platform

#pragma once
// Displays as the window server sees them, read from the current desktop: their bounds in the
// global display space (points, origin at the top-left corner of the main display, y growing
// downward) and whole-display captures. Any thread; every call reads afresh.
#include "platform/graphics/BitmapImage.h"
#include "platform/graphics/Rect.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

using DisplayId = std::uint32_t;

// Rows of a capture are padded to a multiple of this many bytes.
inline constexpr std::size_t kCaptureRowAlignment = 64;

// The display's bounds; the zero rectangle for an unknown display.
Rect displayBounds(DisplayId display);

// Everything the display shows, at its pixel size: the on-screen windows' pictures composed
// back to front over black, each stretched to the window's bounds and faded by its alpha.
// Opaque RGBA with rows padded to kCaptureRowAlignment. None for an unknown display or one
// without pixels.
std::shared_ptr<const BitmapImage> displayCreateImage(DisplayId display);

} // namespace platform

#pragma once
// Displays as the window server sees them, read from the current desktop: their bounds in the
// global display space (points, origin at the top-left corner of the main display, y growing
// downward) and whole-display captures, composed at once or as they are read. Any thread;
// every call reads afresh.
#include "platform/graphics/BitmapImage.h"
#include "platform/graphics/DisplayImage.h"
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

// The same capture, composed only where it is read: the pixels of the display as they are now,
// each one computed when sampled (reading one column costs time proportional to the height), the
// whole bitmap when asked for. None where displayCreateImage gives none.
std::shared_ptr<const DisplayImage> displayCreateLazyImage(DisplayId display);

} // namespace platform

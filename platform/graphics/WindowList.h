#pragma once
// The window server's window list, read from the current desktop: one dictionary per window
// with the "kCGWindow..." keys, front-most window first. Any thread; every call reads afresh.
#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>

namespace platform {

using WindowListOption = std::uint32_t;
inline constexpr WindowListOption kWindowListOptionAll = 0;
inline constexpr WindowListOption kWindowListOptionOnScreenOnly = 1u << 0;
inline constexpr WindowListOption kWindowListOptionOnScreenAboveWindow = 1u << 1;
inline constexpr WindowListOption kWindowListOptionOnScreenBelowWindow = 1u << 2;
inline constexpr WindowListOption kWindowListOptionIncludingWindow = 1u << 3;
inline constexpr WindowListOption kWindowListExcludeDesktopElements = 1u << 4;

using WindowId = std::uint32_t;
inline constexpr WindowId kNullWindowId = 0;

// Layers of the desktop picture and the desktop icons. Windows at or below the icon layer are
// desktop elements.
inline constexpr std::int64_t kDesktopWindowLayer = -2147483623;
inline constexpr std::int64_t kDesktopIconWindowLayer = -2147483603;

// Keys of a window-list entry. Name is present only when the window server reports a title.
namespace WindowInfoKey {
inline constexpr const char* number = "kCGWindowNumber";        // integer
inline constexpr const char* ownerPid = "kCGWindowOwnerPID";    // integer
inline constexpr const char* ownerName = "kCGWindowOwnerName";  // text
inline constexpr const char* name = "kCGWindowName";            // text
inline constexpr const char* layer = "kCGWindowLayer";          // integer
inline constexpr const char* bounds = "kCGWindowBounds";        // dictionary X, Y, Width, Height (y down)
inline constexpr const char* alpha = "kCGWindowAlpha";          // real
inline constexpr const char* isOnscreen = "kCGWindowIsOnscreen"; // Boolean
} // namespace WindowInfoKey

// The windows the options select, front-most first:
// - all (0): every window, on screen or not; the relative window is not used;
// - on-screen only: the windows on screen;
// - on-screen above / below window: the on-screen windows in front of / behind the relative
//   window, which itself is listed only with "including window";
// - including window alone: just the relative window;
// - exclude desktop elements: drops windows at or below the desktop icon layer.
// None when a relative window is needed and does not exist.
std::optional<Array> copyWindowInfo(WindowListOption options, WindowId relativeWindow);

} // namespace platform

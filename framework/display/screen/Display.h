#pragma once
// A screen as the window classification and the window factories see it: its display
// identifier, its frame in screen space and a capture of what it shows. Immutable; any thread.
#include "framework/display/Image.h"
#include "platform/graphics/Rect.h"

#include <cstdint>
#include <memory>

namespace velmora {

class Display {
public:
    Display() = default;
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;
    virtual ~Display() = default;

    // The window server's identifier of the display.
    virtual std::uint32_t displayId() const = 0;
    // Screen space: origin at the bottom-left corner of the main screen, y up. Only for placing
    // our own windows; never compared with window bounds.
    virtual platform::Rect frame() const = 0;
    // A new capture of the whole display on every call; null when the capture fails.
    virtual std::shared_ptr<const Image> image() const = 0;
};

} // namespace velmora

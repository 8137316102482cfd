#pragma once
// A screen of the desktop. frame() is in screen space: y grows upward and the origin is the
// bottom-left corner of the main screen (the one with the menu bar, which the desktop places at
// the origin of its display space). deviceDescription() holds "NSScreenNumber", the display
// identifier. Made fresh from the desktop's displays on every screens() call. Any thread.
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Rect.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class Screen : public Object {
public:
    static constexpr const char* screenNumberKey = "NSScreenNumber";

    // The main screen first, then the others in the desktop's order. Empty when there is none.
    static std::vector<std::shared_ptr<Screen>> screens();
    // The screen with the menu bar (first of screens()); null when there is none.
    static std::shared_ptr<Screen> mainScreen();

    // Converts a rectangle of the global display space (y down, origin at the main display's
    // top-left corner) into screen space and back, given the main display's height.
    static Rect screenRectFromDisplayRect(const Rect& displayRect, double mainDisplayHeight);
    static Rect displayRectFromScreenRect(const Rect& screenRect, double mainDisplayHeight);
    // The same against the desktop's current main display (height 0 when there is none).
    static Rect screenRectFromDisplayRect(const Rect& displayRect);
    static Rect displayRectFromScreenRect(const Rect& screenRect);

    Screen(std::uint32_t displayID, Rect frame);

    Rect frame() const { return frame_; }
    const Dictionary& deviceDescription() const { return deviceDescription_; }
    std::uint32_t displayID() const { return displayID_; }

private:
    std::uint32_t displayID_;
    Rect frame_;
    Dictionary deviceDescription_;
};

} // namespace platform

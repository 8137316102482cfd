#pragma once
// Picks the screen of another application's window: the one whose display bounds hold the
// largest part of the window's bounds, both in the window server's global display space. No
// threshold: a window outside every screen still gets one (the last of the system's list), and
// among screens holding equal parts the later one in the system's list wins. Keeps nothing
// between calls; any thread (the application calls it on the main thread).
#include "framework/display/screen/Display.h"
#include "framework/display/window/ApplicationWindowProtocol.h"
#include "framework/presentation/host/PresentationHostProtocol.h"
#include "platform/graphics/Rect.h"

#include <memory>
#include <vector>

namespace velmora {

// One screen and the part of the window it holds.
struct ScreenIntersection {
    std::shared_ptr<const Display> screen;
    platform::Rect intersection;

    // Width times height of the intersection; 0 when the window misses or only touches the
    // screen (and for bounds that are not numbers, so the ordering stays total).
    double area() const;
};

class ScreenChoice {
public:
    // Without a host the registered one logs; without either nothing is logged.
    explicit ScreenChoice(std::shared_ptr<const PresentationHostProtocol> host = nullptr);

    // Null only when the system reports no screen. Writes two debug records with the window as
    // sender: its bounds, then the screens sorted by area.
    std::shared_ptr<const Display> display(const ApplicationWindowProtocol& window) const;

    // Every screen of the system with its intersection with `bounds`, by ascending area; equal
    // areas keep the system's order (main screen first).
    static std::vector<ScreenIntersection> sortedScreenIntersections(const platform::Rect& bounds);

private:
    const std::shared_ptr<const PresentationHostProtocol> host_;
};

} // namespace velmora

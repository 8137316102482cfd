#pragma once
// Builds the window set for a slide over the classified windows of its application.
// Main thread only.
#include "framework/display/window/DisplaySet.h"
#include "framework/display/windowset/WindowSetProtocol.h"
#include "framework/presentation/parsing/PresentationSlideSpecificationsProtocol.h"

#include <memory>

namespace platform {
class WindowDelegate;
}

namespace velmora {

class VelmoraWindowPresentationActionDelegate;

class WindowSetFactoryProtocol {
public:
    WindowSetFactoryProtocol() = default;
    WindowSetFactoryProtocol(const WindowSetFactoryProtocol&) = delete;
    WindowSetFactoryProtocol& operator=(const WindowSetFactoryProtocol&) = delete;
    virtual ~WindowSetFactoryProtocol() = default;

    // Null when no poll window could be built; then no window is left on screen.
    virtual std::shared_ptr<WindowSetProtocol> windowSet(
        const PresentationSlideSpecificationsProtocol& basedOnSpecifications, const DisplaySetProtocol& forScreens,
        std::weak_ptr<VelmoraWindowPresentationActionDelegate> withPresentationActionDelegate,
        std::weak_ptr<platform::WindowDelegate> withWindowDelegate) const = 0;
};

} // namespace velmora

#pragma once
// Builds, shows and gives one window over a screen. Main thread only.
#include "framework/display/windows/WindowProtocol.h"
#include "framework/presentation/parsing/PresentationSlideSpecificationsProtocol.h"

#include <memory>

namespace platform {
class WindowDelegate;
}

namespace velmora {

class Display;
class VelmoraWindowPresentationActionDelegate;

class WindowFactoryProtocol {
public:
    WindowFactoryProtocol() = default;
    WindowFactoryProtocol(const WindowFactoryProtocol&) = delete;
    WindowFactoryProtocol& operator=(const WindowFactoryProtocol&) = delete;
    virtual ~WindowFactoryProtocol() = default;

    // Null only when the framework's interface resources cannot make the window (reported once).
    virtual std::shared_ptr<WindowProtocol> window(
        const PresentationSlideSpecificationsProtocol& basedOnSpecifications, const Display& fullScreenAt,
        std::weak_ptr<VelmoraWindowPresentationActionDelegate> withPresentationActionDelegate,
        std::weak_ptr<platform::WindowDelegate> withWindowDelegate) const = 0;
};

} // namespace velmora

#pragma once
// The presenter window over the presenter view: shows the slide's notes and handles no input of
// its own. Made from the "Presenter" storyboard. Main thread only.
#include "framework/display/windows/PresenterViewController.h"
#include "framework/display/windows/PresenterWindowProtocol.h"
#include "platform/appkit/Window.h"

namespace velmora {

class PresenterWindow final : public platform::Window, public PresenterWindowProtocol {
public:
    PresenterWindow(platform::Rect contentRect, platform::WindowStyleMask styleMask) : Window(contentRect, styleMask) {}

    // Null when the content view controller is of another kind.
    std::shared_ptr<PresenterViewController> presenterViewController() const {
        return std::dynamic_pointer_cast<PresenterViewController>(contentViewController());
    }

    void close() override { Window::close(); }
};

} // namespace velmora

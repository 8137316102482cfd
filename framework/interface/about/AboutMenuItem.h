#pragma once
// "About Velmora": opens the About window, closing the one it opened before. The window's
// controller is a TZWindowController, so the Dock icon shows while the window is visible. Main
// thread.
#include "framework/interface/menu/MenuItem.h"

namespace platform {
class Bundle;
class WindowController;
}

namespace velmora {

class AboutMenuItem : public MenuItem {
public:
    static constexpr const char* title = "About Velmora";
    static constexpr const char* storyboardName = "Main";
    static constexpr const char* sceneIdentifier = "AboutViewController";

    // The storyboard of the framework's bundle.
    AboutMenuItem();
    // The storyboard of `bundle` (tests).
    explicit AboutMenuItem(std::shared_ptr<platform::Bundle> bundle);

    // The controller of the About window opened last; kept after the window closes.
    const std::shared_ptr<platform::WindowController>& windowController() const { return windowController_; }

    void actionFromMenuItem(const std::shared_ptr<MenuItem>& fromMenuItem) override;

private:
    const std::shared_ptr<platform::Bundle> bundle_;
    std::shared_ptr<platform::WindowController> windowController_;
};

} // namespace velmora

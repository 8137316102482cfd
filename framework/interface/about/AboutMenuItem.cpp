/*
 * Opens the About window from a storyboard scene. Each action first closes the previously opened
 * controller, then loads the scene from the bundle given at construction (the framework's bundle
 * by default). It wraps the scene's AboutViewController in a platform window driven by a
 * TZWindowController, shows it, keeps the controller and activates the application. If the scene
 * cannot be loaded, nothing is opened.
 */
#include "framework/interface/about/AboutMenuItem.h"

#include "framework/core/app/TZWindowController.h"
#include "framework/core/app/VelmoraBundles.h"
#include "framework/interface/about/AboutViewController.h"
#include "framework/interface/menu/MenuInterfaceClasses.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/Storyboard.h"
#include "platform/appkit/Window.h"

namespace velmora {

AboutMenuItem::AboutMenuItem() : AboutMenuItem(VelmoraBundles::framework()) {}

AboutMenuItem::AboutMenuItem(std::shared_ptr<platform::Bundle> bundle) : MenuItem(title, ""), bundle_(std::move(bundle)) {}

void AboutMenuItem::actionFromMenuItem(const std::shared_ptr<MenuItem>& fromMenuItem) {
    // The earlier window is closed even when the new one then fails to load.
    if (windowController_) windowController_->close();

    registerMenuInterfaceClasses();
    const auto storyboard = platform::Storyboard::withName(storyboardName, bundle_);
    // A missing storyboard, a missing scene and a scene of another class all end here as null.
    auto content = std::dynamic_pointer_cast<AboutViewController>(
        storyboard ? storyboard->instantiateController(sceneIdentifier) : nullptr);
    // The closed controller stays: nothing replaces it.
    if (!content) return;

    auto window = std::make_shared<platform::Window>(content);
    auto controller = std::make_shared<TZWindowController>(window);
    // On screen and key first; the controller's show then announces the Dock-promoting window.
    window->makeKeyAndOrderFront(fromMenuItem);
    // The title is cleared after the window is already on screen.
    window->setTitle("");
    controller->showWindow(fromMenuItem);
    // The new controller replaces the old one only once it is shown.
    windowController_ = std::move(controller);
    platform::Application::shared()->activate(true);
}

} // namespace velmora

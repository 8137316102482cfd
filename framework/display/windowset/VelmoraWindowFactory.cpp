/*
 * Builds the poll window: window takes the poll URL from the slide specifications and hands it to
 * velmoraWindow. velmoraWindow requires the loading page and gets a fresh web view controller from
 * the "Main" storyboard. It wraps the controller in a window, whose creation loads the view, and
 * checks both web view outlets. It then wires the delegates, loads the URL, sets style, frame and
 * level, and makes the window key. The interface classes are registered both in the constructor
 * and in the static webViewController, since the latter can be called without a factory.
 */
#include "framework/display/windowset/VelmoraWindowFactory.h"

#include "framework/core/app/VelmoraBundles.h"
#include "framework/display/screen/Display.h"
#include "framework/display/web/WebViewController.h"
#include "framework/display/windows/DisplayInterfaceClasses.h"
#include "framework/display/windows/VelmoraWindow.h"
#include "framework/display/windowset/FullScreenFrame.h"
#include "framework/display/windowset/ResourceFault.h"
#include "platform/appkit/RunningApplication.h"
#include "platform/appkit/Storyboard.h"

namespace velmora {

namespace {

// The factory itself as the sender of window calls.
class VelmoraWindowFactorySender final : public platform::Object {};

} // namespace

VelmoraWindowFactory::VelmoraWindowFactory(platform::WindowStyleMask styleMask, std::int32_t level,
                                           std::optional<platform::Size> maxSize)
    : styleMask_(styleMask), level_(level), maxSize_(maxSize) {
    registerDisplayInterfaceClasses();
}

std::shared_ptr<WebViewController> VelmoraWindowFactory::webViewController() {
    registerDisplayInterfaceClasses();
    // The storyboard is looked up anew on each call, unlike the presenter factory, which resolves
    // its storyboard once.
    auto storyboard = platform::Storyboard::withName("Main", VelmoraBundles::framework());
    if (!storyboard) {
        ResourceFault::reportMissing("Main storyboard");
        return nullptr;
    }
    auto controller = std::dynamic_pointer_cast<WebViewController>(storyboard->instantiateController("WebViewController"));
    if (!controller) ResourceFault::reportMissing("Main storyboard's scene WebViewController");
    return controller;
}

platform::Rect VelmoraWindowFactory::frame(const Display& forDisplay) const {
    return fullScreenFrame(forDisplay.frame(), maxSize_);
}

std::shared_ptr<VelmoraWindowProtocol> VelmoraWindowFactory::velmoraWindow(
    const platform::Url& showWithURL, const Display& fullScreenAt,
    std::weak_ptr<VelmoraWindowPresentationActionDelegate> withPresentationActionDelegate,
    std::weak_ptr<platform::WindowDelegate> withWindowDelegate) const {
    // Without a loading page no window is built.
    if (!WebViewController::loadingURL()) return nullptr;
    auto controller = webViewController();
    if (!controller) return nullptr;
    // Loads the controller's view, and with it the loading page.
    auto window = VelmoraWindow::withContentViewController(controller);
    // Checked only after the window is made, because the outlets are connected when the view
    // loads.
    if (!controller->webView() || !controller->loadingWebView()) {
        ResourceFault::reportMissing("Main storyboard's web view outlets");
        return nullptr;
    }
    window->setDelegate(std::move(withWindowDelegate));
    window->setPresentationActionDelegate(std::move(withPresentationActionDelegate));
    controller->loadURL(showWithURL);
    window->setStyleMask(styleMask_);
    window->setFrame(frame(fullScreenAt), true);
    // Comes after setFrame so the web views are laid out in the final full-screen frame.
    controller->layoutWebViews();
    window->setLevel(platform::Window::levelForKey(level_));
    if (auto current = platform::RunningApplication::current())
        current->activate(platform::RunningApplication::activateIgnoringOtherApps);
    // Unlike the presenter window, this window becomes key, so it receives the keyboard input that
    // responds turns into actions.
    window->makeKeyAndOrderFront(std::make_shared<VelmoraWindowFactorySender>());
    return window;
}

std::shared_ptr<WindowProtocol> VelmoraWindowFactory::window(
    const PresentationSlideSpecificationsProtocol& basedOnSpecifications, const Display& fullScreenAt,
    std::weak_ptr<VelmoraWindowPresentationActionDelegate> withPresentationActionDelegate,
    std::weak_ptr<platform::WindowDelegate> withWindowDelegate) const {
    const auto poll = basedOnSpecifications.specifications();
    // A missing specification or URL gives no window and no report.
    const auto url = poll ? poll->url() : std::nullopt;
    if (!url) return nullptr;
    return velmoraWindow(*url, fullScreenAt, std::move(withPresentationActionDelegate), std::move(withWindowDelegate));
}

} // namespace velmora

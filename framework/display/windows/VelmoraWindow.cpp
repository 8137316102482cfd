#include "framework/display/windows/VelmoraWindow.h"

#include "framework/display/screen/ScreenDisplay.h"
#include "framework/display/web/WebViewControllerProtocol.h"
#include "platform/appkit/Event.h"
#include "platform/appkit/Screen.h"
#include "platform/appkit/View.h"
#include "platform/appkit/ViewController.h"
#include "platform/dispatch/DispatchQueue.h"

namespace velmora {

VelmoraWindow::VelmoraWindow(platform::Rect contentRect, platform::WindowStyleMask styleMask)
    : Window(contentRect, styleMask) {}

std::shared_ptr<VelmoraWindow> VelmoraWindow::withContentViewController(
    std::shared_ptr<platform::ViewController> controller) {
    // As the platform's window from a content view controller: titled and sized to the view.
    auto window = std::make_shared<VelmoraWindow>(platform::Rect{}, platform::Window::titledStyle |
                                                                        platform::Window::closableStyle |
                                                                        platform::Window::miniaturizableStyle |
                                                                        platform::Window::resizableStyle);
    if (!controller) return window;
    if (auto view = controller->view()) window->setFrame(platform::Rect({0, 0}, view->frame().standardized().size), false);
    window->setContentViewController(std::move(controller));
    return window;
}

std::shared_ptr<WebViewControllerProtocol> VelmoraWindow::webViewController() const {
    auto controller = contentViewController();
    auto web = std::dynamic_pointer_cast<WebViewControllerProtocol>(controller);
    // Aliased so the controller object stays owned through its platform type.
    return web ? std::shared_ptr<WebViewControllerProtocol>(controller, web.get()) : nullptr;
}

std::shared_ptr<const Display> VelmoraWindow::screenDisplay() const {
    auto current = screen();
    return current ? std::make_shared<ScreenDisplay>(std::move(current)) : nullptr;
}

bool VelmoraWindow::responds(const std::shared_ptr<platform::Event>& toEvent) {
    auto delegate = presentationActionDelegate_.lock();
    if (!delegate || !toEvent) return false;
    const auto action = delegate->window(*this, *toEvent);
    if (!action) return false;
    lastPresentationAction_ = action;
    presentationActions_.push_back(*action);
    // The close request runs after the current event has been handled; it keeps the window alive
    // until then, even when the window set has been emptied meanwhile.
    auto self = std::dynamic_pointer_cast<VelmoraWindow>(weak_from_this().lock());
    platform::DispatchQueue::main()->asyncAfter(platform::DispatchTime::now(), [self, event = toEvent, action = *action] {
        if (!self) return;
        if (auto current = self->presentationActionDelegate_.lock()) current->window(*self, *event, action);
    });
    return true;
}

} // namespace velmora

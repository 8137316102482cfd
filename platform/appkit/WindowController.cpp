/*
 * Holds an owning pointer to one window and makes itself that window's back pointer. On
 * replacement or destruction the back pointer is cleared only if it still names this controller,
 * so a window later handed to another controller keeps that controller. showWindow and close
 * forward to the window and do nothing without one.
 */
#include "platform/appkit/WindowController.h"

#include "platform/appkit/Window.h"

namespace platform {

WindowController::WindowController(std::shared_ptr<Window> window) {
    setWindow(std::move(window));
}

WindowController::~WindowController() {
    if (window_ && window_->windowController_ == this) window_->windowController_ = nullptr;
}

void WindowController::setWindow(std::shared_ptr<Window> window) {
    if (window_ && window_->windowController_ == this) window_->windowController_ = nullptr;
    window_ = std::move(window);
    if (window_) window_->windowController_ = this;
}

void WindowController::showWindow(const std::shared_ptr<Object>& sender) {
    if (window_) window_->makeKeyAndOrderFront(sender);
}

void WindowController::close() {
    if (window_) window_->close();
}

bool WindowController::setOutlet(const std::string& name, const std::shared_ptr<Object>& object) {
    // Only the outlet "window" holding a Window is accepted; anything else gives false and keeps
    // the current window.
    if (name != "window") return false;
    auto window = std::dynamic_pointer_cast<Window>(object);
    if (!window) return false;
    setWindow(std::move(window));
    return true;
}

} // namespace platform

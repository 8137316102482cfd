/*
 * Maintains the view tree: a superview owns its subviews and is held weakly by them, while the
 * window is a raw pointer that setWindow() pushes down the whole subtree whenever a view joins or
 * leaves. Hit testing and identifier lookup walk the same tree recursively.
 */
#include "platform/appkit/View.h"

#include "platform/appkit/Window.h"

#include <algorithm>
#include <cmath>

namespace platform {

View::View(Rect frame) : frame_(frame) {}

// Subviews still owned elsewhere outlive this view, so they are detached from it and from its
// window.
View::~View() {
    for (auto& subview : subviews_) {
        subview->superview_.reset();
        subview->setWindow(nullptr);
    }
}

void View::addSubview(const std::shared_ptr<View>& view) {
    if (!view || view.get() == this) return;
    // A view that is already a subview of this one is moved to the front.
    view->removeFromSuperview();
    subviews_.push_back(view);
    view->superview_ = std::static_pointer_cast<View>(shared_from_this());
    view->setWindow(window_);
}

void View::removeFromSuperview() {
    auto parent = superview_.lock();
    if (!parent) return;
    // Keeps this view alive, since erasing it from its parent may drop its last owner.
    auto keep = std::static_pointer_cast<View>(shared_from_this());
    auto& siblings = parent->subviews_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), keep), siblings.end());
    superview_.reset();
    setWindow(nullptr);
}

std::shared_ptr<Window> View::window() const {
    if (!window_) return nullptr;
    // A window no longer owned by a shared pointer gives null.
    return std::dynamic_pointer_cast<Window>(window_->weak_from_this().lock());
}

std::shared_ptr<View> View::hitTest(Point point) {
    if (hidden_) return nullptr;
    const Rect frame = frame_.standardized();
    // Edges are half-open: for frame (10, 10, 100, 50), the point (10, 10) hits at local (0, 0)
    // but (110, 30) misses.
    if (point.x < frame.minX() || point.x >= frame.maxX() || point.y < frame.minY() || point.y >= frame.maxY())
        return nullptr;
    const Point local{point.x - frame.minX(), point.y - frame.minY()};
    // Front-most subviews come last.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it)
        if (auto hit = (*it)->hitTest(local)) return hit;
    return std::static_pointer_cast<View>(shared_from_this());
}

void View::setWindow(Window* window) {
    const bool changed = window_ != window;
    window_ = window;
    // Subviews are told before this view, and each view only when its own window changed.
    for (auto& subview : subviews_) subview->setWindow(window);
    if (changed) viewDidMoveToWindow();
}

bool View::isHiddenOrHasHiddenAncestor() const {
    if (hidden_) return true;
    auto parent = superview_.lock();
    return parent && parent->isHiddenOrHasHiddenAncestor();
}

void View::setAlphaValue(double alpha) {
    // NaN becomes 0; 1.5 becomes 1 and -0.2 becomes 0.
    alpha_ = std::isnan(alpha) ? 0.0 : std::clamp(alpha, 0.0, 1.0);
}

std::shared_ptr<View> View::viewWithIdentifier(const std::string& identifier) {
    // An empty identifier never matches, so looking one up returns null.
    if (!identifier.empty() && identifier_ == identifier) return std::static_pointer_cast<View>(shared_from_this());
    for (auto& subview : subviews_)
        if (auto found = subview->viewWithIdentifier(identifier)) return found;
    return nullptr;
}

void View::applyInterfaceAttributes(const Dictionary& attributes) {
    if (const auto* tip = attributes.find("toolTip"))
        if (auto text = tip->stringValue()) toolTip_ = *text;
    if (auto alpha = attributes.get("alpha").doubleValue()) setAlphaValue(*alpha);
}

void View::setWantsLayer(bool wantsLayer) {
    // Turning it off drops the layer and its colour; turning it on keeps an existing layer.
    if (!wantsLayer)
        layer_.reset();
    else if (!layer_)
        layer_ = std::make_shared<Layer>();
}

} // namespace platform

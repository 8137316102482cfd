#include "platform/appkit/ViewController.h"

#include "platform/appkit/View.h"

namespace platform {

ViewController::~ViewController() = default;

std::shared_ptr<View> ViewController::view() {
    if (view_ || loading_) return view_;
    loading_ = true;
    if (viewLoader_) {
        // The loader connects this controller's outlets, so they are in place for viewDidLoad().
        setView(viewLoader_(*this));
    }
    if (!view_) loadView();
    if (!view_) setView(std::make_shared<View>());
    loading_ = false;
    viewDidLoad();
    return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
    view_ = std::move(view);
}

void ViewController::loadView() {
    setView(std::make_shared<View>());
}

} // namespace platform

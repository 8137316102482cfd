#include "platform/appkit/ViewController.h"

#include "platform/appkit/Storyboard.h"
#include "platform/appkit/View.h"
#include "platform/foundation/Bundle.h"

namespace platform {

ViewController::ViewController(std::string nibName, std::shared_ptr<Bundle> nibBundle)
    : nibName_(std::move(nibName)), nibBundle_(std::move(nibBundle)) {}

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
    if (nibBundle_) {
        // The name is resolved only now: in the constructor the dynamic type is not known yet.
        if (auto view = Storyboard::loadNib(nibName_.empty() ? typeName(*this) : nibName_, nibBundle_, *this)) {
            setView(std::move(view));
            return;
        }
    }
    setView(std::make_shared<View>());
}

} // namespace platform

#include "framework/interface/menu/ActiveMenuItemViewController.h"

#include "platform/foundation/NotificationCenter.h"

namespace velmora {

ActiveMenuItemViewController::ActiveMenuItemViewController(std::string nibName, std::shared_ptr<platform::Bundle> nibBundle)
    : platform::ViewController(std::move(nibName), std::move(nibBundle)) {}

ActiveMenuItemViewController::~ActiveMenuItemViewController() {
    if (observer_) platform::NotificationCenter::defaultCenter().removeObserver(observer_);
}

void ActiveMenuItemViewController::viewDidLoad() { platform::ViewController::viewDidLoad(); }

void ActiveMenuItemViewController::presentationHelperActiveHasChanged(const platform::Notification&) {}

void ActiveMenuItemViewController::buttonAction(const std::shared_ptr<platform::Object>&) {}

bool ActiveMenuItemViewController::setOutlet(const std::string& name, const std::shared_ptr<platform::Object>& object) {
    return platform::ViewController::setOutlet(name, object);
}

} // namespace velmora

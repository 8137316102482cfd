#pragma once
// The status menu's first entry: no title and no action; it shows the enable/disable row's view,
// loaded (and so following the monitor) from the moment the item is made. Main thread.
#include "platform/appkit/MenuItem.h"

#include <memory>

namespace platform {
class Bundle;
}

namespace velmora {

class ActiveMenuItemViewController;

class DisableMenuItem : public platform::MenuItem {
public:
    // The row from the framework's bundle.
    DisableMenuItem();
    // The row from the nib of `bundle` named after the controller (tests).
    explicit DisableMenuItem(const std::shared_ptr<platform::Bundle>& bundle);

    static std::shared_ptr<DisableMenuItem> make() { return std::make_shared<DisableMenuItem>(); }

    const std::shared_ptr<ActiveMenuItemViewController>& activeMenuItemViewController() const {
        return activeMenuItemViewController_;
    }

private:
    const std::shared_ptr<ActiveMenuItemViewController> activeMenuItemViewController_;
};

} // namespace velmora

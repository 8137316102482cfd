#include "framework/interface/menu/DisableMenuItem.h"

#include "framework/core/app/VelmoraBundles.h"
#include "framework/interface/menu/ActiveMenuItemViewController.h"
#include "framework/interface/menu/MenuInterfaceClasses.h"

namespace velmora {

DisableMenuItem::DisableMenuItem() : DisableMenuItem(VelmoraBundles::framework()) {}

DisableMenuItem::DisableMenuItem(const std::shared_ptr<platform::Bundle>& bundle)
    : platform::MenuItem("", ""),
      activeMenuItemViewController_((registerMenuInterfaceClasses(),
                                     std::make_shared<ActiveMenuItemViewController>(std::string(), bundle))) {
    // Loading the view here registers the row for the monitor's notifications from now on.
    setView(activeMenuItemViewController_->view());
}

} // namespace velmora

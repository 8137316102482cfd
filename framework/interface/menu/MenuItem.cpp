#include "framework/interface/menu/MenuItem.h"

namespace velmora {

MenuItem::MenuItem(std::string title, std::string keyEquivalent)
    : platform::MenuItem(std::move(title), std::move(keyEquivalent)) {
    // The item owns the handler, so `this` outlives it.
    setAction(actionSelector, [this](const std::shared_ptr<platform::MenuItem>& sender) {
        actionFromMenuItem(std::dynamic_pointer_cast<MenuItem>(sender));
    });
}

void MenuItem::actionFromMenuItem(const std::shared_ptr<MenuItem>&) {}

} // namespace velmora

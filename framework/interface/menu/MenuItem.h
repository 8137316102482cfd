#pragma once
// Base of the status menu's items that act when chosen: each is its own target, with the action
// "actionFromMenuItem:" that runs actionFromMenuItem() with the chosen item. Made through
// makeMenuItem<T>(), which sets the target once the item is owned. Main thread.
#include "platform/appkit/MenuItem.h"

#include <memory>
#include <string>
#include <utility>

namespace velmora {

class MenuItem : public platform::MenuItem {
public:
    static constexpr const char* actionSelector = "actionFromMenuItem:";

    MenuItem(std::string title, std::string keyEquivalent);

    // What choosing the item does; nothing here.
    virtual void actionFromMenuItem(const std::shared_ptr<MenuItem>& fromMenuItem);
};

// Makes a menu item and makes it its own target.
template <class T, class... Arguments>
std::shared_ptr<T> makeMenuItem(Arguments&&... arguments) {
    auto item = std::make_shared<T>(std::forward<Arguments>(arguments)...);
    item->setTarget(item);
    return item;
}

} // namespace velmora

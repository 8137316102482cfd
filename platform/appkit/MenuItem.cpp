/*
 * Holds one entry's state and works out whether it can be chosen; changes to the title, the action
 * or the enabled flag notify the owning menu when there is one.
 */
#include "platform/appkit/MenuItem.h"

#include "platform/appkit/Menu.h"

namespace platform {

MenuItem::MenuItem(std::string title, std::string keyEquivalent)
    : title_(std::move(title)), keyEquivalent_(std::move(keyEquivalent)) {}

MenuItem::~MenuItem() = default;

std::shared_ptr<MenuItem> MenuItem::separatorItem() {
    auto item = std::make_shared<MenuItem>();
    item->separator_ = true;
    return item;
}

void MenuItem::setTitle(std::string title) {
    title_ = std::move(title);
    if (auto owner = menu()) owner->itemsDidChange();
}

void MenuItem::setAction(std::string selectorName, Handler handler) {
    // A null handler clears the selector name too, so action() and hasAction() never disagree.
    if (!handler) {
        clearAction();
        return;
    }
    action_ = std::move(selectorName);
    handler_ = std::move(handler);
    if (auto owner = menu()) owner->itemsDidChange();
}

void MenuItem::clearAction() {
    action_.reset();
    handler_ = nullptr;
    if (auto owner = menu()) owner->itemsDidChange();
}

bool MenuItem::isEnabled() const {
    if (separator_) return false;
    auto owner = menu();
    // A detached item follows the has-action rule as well, so setEnabled(false) only takes effect
    // in a menu that does not enable items automatically.
    if (!owner || owner->autoenablesItems()) return hasAction();
    return enabled_;
}

void MenuItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (auto owner = menu()) owner->itemsDidChange();
}

bool MenuItem::performAction() {
    if (!isEnabled() || !handler_) return false;
    // The handler may replace the item's action while it runs.
    auto handler = handler_;
    handler(std::static_pointer_cast<MenuItem>(shared_from_this()));
    return true;
}

} // namespace platform

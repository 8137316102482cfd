/*
 * Keeps a menu's items in order and ties each item to at most one menu. Insertion sets the item's
 * weak back-link, removal clears it, and an item that already has a menu is refused. Adding,
 * removing and toggling automatic enabling each end by calling the single change observer.
 */
#include "platform/appkit/Menu.h"

#include "platform/appkit/MenuItem.h"

#include <algorithm>

namespace platform {

Menu::Menu(std::string title) : title_(std::move(title)) {}

Menu::~Menu() = default;

std::shared_ptr<MenuItem> Menu::item(std::size_t index) const {
    return index < items_.size() ? items_[index] : nullptr;
}

std::shared_ptr<MenuItem> Menu::itemWithTitle(const std::string& title) const {
    for (const auto& entry : items_)
        if (!entry->isSeparatorItem() && entry->title() == title) return entry;
    return nullptr;
}

bool Menu::addItem(const std::shared_ptr<MenuItem>& item) {
    return insertItem(item, items_.size());
}

bool Menu::insertItem(const std::shared_ptr<MenuItem>& item, std::size_t index) {
    if (!item || item->menu()) return false;
    // An index past the end is clamped: inserting at 9 into three items puts the item at position
    // 3.
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(std::min(index, items_.size())), item);
    // The menu must already be owned by a shared_ptr for shared_from_this to work.
    item->setMenu(shared_from_this());
    itemsDidChange();
    return true;
}

void Menu::removeItem(const std::shared_ptr<MenuItem>& item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) return;
    (*it)->menu_.reset();
    items_.erase(it);
    itemsDidChange();
}

void Menu::removeAllItems() {
    for (auto& entry : items_) entry->menu_.reset();
    items_.clear();
    itemsDidChange();
}

void Menu::setAutoenablesItems(bool autoenables) {
    autoenablesItems_ = autoenables;
    itemsDidChange();
}

bool Menu::performActionForItem(std::size_t index) {
    auto entry = item(index);
    return entry && entry->performAction();
}

void Menu::itemsDidChange() {
    if (changeObserver_) changeObserver_();
}

} // namespace platform

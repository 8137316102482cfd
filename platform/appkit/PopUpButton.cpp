/*
 * Stores titles in a vector and the selection as an index into it, with -1 meaning none. addItem
 * keeps titles unique and keeps the selection on the same title, and chooseItem is the user path
 * that also sends the action.
 */
#include "platform/appkit/PopUpButton.h"

#include <algorithm>

namespace platform {

void PopUpButton::removeAllItems() {
    titles_.clear();
    selected_ = -1;
}

void PopUpButton::addItem(const std::string& withTitle) {
    const auto selectedTitle = titleOfSelectedItem();
    // For example, titles A, B, C with B selected: adding A gives B, C, A, and the selection moves
    // from index 1 to 0.
    titles_.erase(std::remove(titles_.begin(), titles_.end(), withTitle), titles_.end());
    titles_.push_back(withTitle);
    if (!selectedTitle) {
        selected_ = 0;
        return;
    }
    // Re-find the selection: removing a duplicate may have moved (or removed) it.
    auto it = std::find(titles_.begin(), titles_.end(), *selectedTitle);
    // The selected title is always found: if it was the one removed, it was just appended again.
    selected_ = static_cast<long>(it - titles_.begin());
}

void PopUpButton::selectItem(const std::string& withTitle) {
    auto it = std::find(titles_.begin(), titles_.end(), withTitle);
    if (it != titles_.end()) selected_ = static_cast<long>(it - titles_.begin());
}

std::optional<std::string> PopUpButton::titleOfSelectedItem() const {
    if (selected_ < 0 || static_cast<std::size_t>(selected_) >= titles_.size()) return std::nullopt;
    return titles_[static_cast<std::size_t>(selected_)];
}

bool PopUpButton::chooseItem(const std::string& withTitle) {
    if (!isEnabled() || isHiddenOrHasHiddenAncestor()) return false;
    if (std::find(titles_.begin(), titles_.end(), withTitle) == titles_.end()) return false;
    selectItem(withTitle);
    // The selection changes first, so the action sees the new item.
    sendAction();
    return true;
}

void PopUpButton::applyInterfaceAttributes(const Dictionary& attributes) {
    Control::applyInterfaceAttributes(attributes);
    if (const auto* items = attributes.get("items").arrayValue())
        for (const auto& item : *items)
            if (auto title = item.stringValue()) addItem(*title);
}

} // namespace platform

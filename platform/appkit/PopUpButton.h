#pragma once
// A pop-up menu of item titles with at most one selected item. Adding an item to a pop-up without
// selection selects it; removing all items leaves none selected. Choosing an item (the user)
// selects it and sends the action. Interface files make it as "PopUpButton" with "items":
// [titles]. Main thread only.
#include "platform/appkit/Control.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

class PopUpButton : public Control {
public:
    explicit PopUpButton(Rect frame = {}) : Control(frame) {}

    void removeAllItems();
    // Appends an item; an item with the same title is removed first, so titles stay unique.
    void addItem(const std::string& withTitle);
    // Selects the first item with that title; an unknown title changes nothing.
    void selectItem(const std::string& withTitle);
    const std::vector<std::string>& itemTitles() const { return titles_; }
    std::size_t numberOfItems() const { return titles_.size(); }
    std::optional<std::string> titleOfSelectedItem() const;
    // -1 when nothing is selected.
    long indexOfSelectedItem() const { return selected_; }

    // The user picks an item: false (nothing changes) when the pop-up is disabled or hidden or
    // has no such item; otherwise it selects it and sends the action.
    bool chooseItem(const std::string& withTitle);

    void applyInterfaceAttributes(const Dictionary& attributes) override;

private:
    std::vector<std::string> titles_;
    long selected_ = -1;
};

} // namespace platform

#pragma once
// A menu: a title and its items in order. Adding an item that sits in another menu is refused, as
// the platform does. Changes are passed on to the status item that shows the menu (for the
// desktop's record). Main thread only.
#include "platform/foundation/Object.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class MenuItem;

class Menu : public Object, public std::enable_shared_from_this<Menu> {
public:
    explicit Menu(std::string title = {});
    ~Menu() override;

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }

    const std::vector<std::shared_ptr<MenuItem>>& items() const { return items_; }
    std::size_t numberOfItems() const { return items_.size(); }
    // Null past the end.
    std::shared_ptr<MenuItem> item(std::size_t index) const;
    // The first item with that title; null when none.
    std::shared_ptr<MenuItem> itemWithTitle(const std::string& title) const;

    // False when the item is null or already in a menu.
    bool addItem(const std::shared_ptr<MenuItem>& item);
    bool insertItem(const std::shared_ptr<MenuItem>& item, std::size_t index);
    void removeItem(const std::shared_ptr<MenuItem>& item);
    void removeAllItems();

    bool autoenablesItems() const { return autoenablesItems_; }
    void setAutoenablesItems(bool autoenables);

    // Runs the action of the item at `index`; false when there is none or it is disabled.
    bool performActionForItem(std::size_t index);

    // Called after every change of the items (their titles included); one observer, set by the
    // status item that shows the menu.
    void setChangeObserver(std::function<void()> observer) { changeObserver_ = std::move(observer); }
    void itemsDidChange();

private:
    std::string title_;
    std::vector<std::shared_ptr<MenuItem>> items_;
    bool autoenablesItems_ = true;
    std::function<void()> changeObserver_;
};

} // namespace platform

#include "platform/appkit/StatusItem.h"

#include "platform/appkit/Image.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/MenuItem.h"
#include "platform/desktop/Desktop.h"
#include "platform/dispatch/DispatchQueue.h"

namespace platform {

StatusItem::StatusItem(double length) : length_(length) {}

StatusItem::~StatusItem() {
    if (menu_) menu_->setChangeObserver(nullptr);
    withdraw();
}

void StatusItem::setTitle(std::string title) {
    title_ = std::move(title);
    publish();
}

void StatusItem::setImage(std::shared_ptr<Image> image) {
    image_ = std::move(image);
    publish();
}

void StatusItem::setMenu(std::shared_ptr<Menu> menu) {
    if (menu_) menu_->setChangeObserver(nullptr);
    menu_ = std::move(menu);
    if (menu_) {
        std::weak_ptr<StatusItem> weak = weak_from_this();
        menu_->setChangeObserver([weak] {
            if (auto item = weak.lock()) item->publishMenu();
        });
    }
    publishMenu();
}

bool StatusItem::chooseMenuItem(const std::string& title) {
    if (!menu_) return false;
    for (const auto& item : menu_->items())
        if (!item->isSeparatorItem() && item->title() == title && item->isEnabled()) return item->performAction();
    return false;
}

void StatusItem::publish() {
    if (!inBar_) return;
    auto desktop = Desktop::current();
    desktop->statusBar().setItem({title_, image_ ? image_->name() : std::string()});
    std::weak_ptr<StatusItem> weak = weak_from_this();
    // The desktop chooses on its own thread; the menu belongs to the main thread.
    desktop->statusBar().setChooseHandler([weak](const std::string& title) {
        if (weak.expired()) return false;
        bool offered = false;
        for (const auto& entry : Desktop::current()->statusBar().menu())
            if (!entry.separator && entry.enabled && entry.title == title) offered = true;
        if (!offered) return false;
        DispatchQueue::main()->async([weak, title] {
            if (auto item = weak.lock()) item->chooseMenuItem(title);
        });
        return true;
    });
    publishMenu();
}

void StatusItem::publishMenu() {
    if (!inBar_) return;
    std::vector<StatusMenuEntry> entries;
    if (menu_) {
        for (const auto& item : menu_->items())
            entries.push_back({item->title(), item->isSeparatorItem(), item->isEnabled()});
    }
    Desktop::current()->statusBar().setMenu(std::move(entries));
}

void StatusItem::withdraw() {
    if (!inBar_) return;
    inBar_ = false;
    auto desktop = Desktop::current();
    desktop->statusBar().setMenu({});
    desktop->statusBar().removeItem();
    desktop->statusBar().setChooseHandler(nullptr);
}

} // namespace platform

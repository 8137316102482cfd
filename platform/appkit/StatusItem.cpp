/*
 * Mirrors one status item onto the desktop's status bar and routes the desktop's requests back to
 * it. Each setter stores its value and republishes. publish() records the title and image name,
 * installs choose, open and press handlers that hold only a weak reference, and sends the menu
 * entries. withdraw() clears all of these. A menu change reaches publishMenu() through the
 * observer that setMenu() installs.
 */
#include "platform/appkit/StatusItem.h"

#include "platform/appkit/HostedViewText.h"
#include "platform/appkit/Image.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/MenuItem.h"
#include "platform/desktop/Desktop.h"
#include "platform/dispatch/DispatchQueue.h"

#include <functional>

namespace platform {

StatusItem::StatusItem(double length) : length_(length) {}

StatusItem::~StatusItem() {
    // Detaches from the menu, which may be shared and outlive this item, before leaving the bar.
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
    // The old menu's observer is removed so that its changes no longer republish this item.
    if (menu_) menu_->setChangeObserver(nullptr);
    menu_ = std::move(menu);
    if (menu_) {
        std::weak_ptr<StatusItem> weak = weak_from_this();
        // The item owns the menu and the menu owns the observer, so a strong capture here would
        // keep both alive for good.
        menu_->setChangeObserver([weak] {
            if (auto item = weak.lock()) item->publishMenu();
        });
    }
    // Runs on a cleared menu too, sending an empty entry list.
    publishMenu();
}

bool StatusItem::chooseMenuItem(const std::string& title) {
    if (!menu_) return false;
    for (const auto& item : menu_->items())
        if (!item->isSeparatorItem() && item->title() == title && item->isEnabled()) return item->performAction();
    return false;
}

namespace {

// The desktop calls from its own thread (the menu belongs to the main thread) or, from a
// scenario, on the main queue itself: then at once, so the result is known.
bool onMain(std::function<bool()> work) {
    if (isMainThread()) return work();
    // Here true only means the work was queued; its own result is dropped.
    DispatchQueue::main()->async([work = std::move(work)] { work(); });
    return true;
}

} // namespace

std::vector<StatusMenuEntry> StatusItem::menuEntries() const {
    std::vector<StatusMenuEntry> entries;
    if (!menu_) return entries;
    for (const auto& item : menu_->items()) {
        StatusMenuEntry entry{item->title(), item->isSeparatorItem(), item->isEnabled(), {}};
        // A view is sent as text so that the desktop can record what it shows.
        if (auto view = item->view()) entry.view = hostedViewText(*view);
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool StatusItem::open() {
    // A withdrawn item does not open, even with a menu.
    if (!inBar_ || !menu_) return false;
    Desktop::current()->statusBar().menuDidOpen(menuEntries());
    return true;
}

bool StatusItem::pressButton(const std::string& title) {
    if (!menu_) return false;
    for (const auto& item : menu_->items())
        if (auto view = item->view(); view && pressHostedButton(view, title)) return true;
    return false;
}

void StatusItem::publish() {
    if (!inBar_) return;
    auto desktop = Desktop::current();
    desktop->statusBar().setItem({title_, image_ ? image_->name() : std::string()});
    // The desktop keeps these handlers, so they hold the item weakly and do nothing once it is
    // gone.
    std::weak_ptr<StatusItem> weak = weak_from_this();
    // The desktop chooses on its own thread; the menu belongs to the main thread.
    desktop->statusBar().setChooseHandler([weak](const std::string& title) {
        if (weak.expired()) return false;
        bool offered = false;
        // The title is checked against the entries last recorded on the desktop, so the answer is
        // known on the desktop's thread. The action runs later on the main queue, where
        // chooseMenuItem() checks the live menu again.
        for (const auto& entry : Desktop::current()->statusBar().menu())
            if (!entry.separator && entry.enabled && entry.title == title) offered = true;
        if (!offered) return false;
        DispatchQueue::main()->async([weak, title] {
            if (auto item = weak.lock()) item->chooseMenuItem(title);
        });
        return true;
    });
    desktop->statusBar().setOpenHandler([weak] {
        return onMain([weak] {
            auto item = weak.lock();
            return item && item->open();
        });
    });
    desktop->statusBar().setPressHandler([weak](const std::string& title) {
        return onMain([weak, title] {
            auto item = weak.lock();
            return item && item->pressButton(title);
        });
    });
    publishMenu();
}

void StatusItem::publishMenu() {
    if (!inBar_) return;
    Desktop::current()->statusBar().setMenu(menuEntries());
}

void StatusItem::withdraw() {
    if (!inBar_) return;
    // Cleared first, so the destructor's call after removeStatusItem(), or a repeated call, does
    // nothing.
    inBar_ = false;
    auto desktop = Desktop::current();
    desktop->statusBar().setMenu({});
    desktop->statusBar().removeItem();
    desktop->statusBar().setChooseHandler(nullptr);
    desktop->statusBar().setOpenHandler(nullptr);
    desktop->statusBar().setPressHandler(nullptr);
}

} // namespace platform

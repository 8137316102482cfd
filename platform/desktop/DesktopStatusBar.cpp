/*
 * Keeps the status item and its menu entries under one mutex, and traces only real changes by
 * comparing each new value with the recorded one before storing it. Choosing, opening and pressing
 * each copy their handler's shared pointer under the lock, trace the request, then call the
 * handler outside the lock, so a handler may call back into this object. menuDidOpen records what
 * the opened menu shows and traces it even when nothing changed.
 */
#include "platform/desktop/DesktopStatusBar.h"

#include "platform/desktop/Trace.h"

namespace platform {

void DesktopStatusBar::setItem(StatusItemRecord item) {
    // The trace text is built before the lock because item is moved into the member afterwards.
    std::string text = "item";
    if (!item.imageName.empty()) text += " image \"" + item.imageName + "\"";
    if (!item.title.empty()) text += " title \"" + item.title + "\"";
    {
        std::lock_guard lock(mutex_);
        if (item_ == item) return;
        item_ = std::move(item);
    }
    Trace::shared().emit("status", text);
}

void DesktopStatusBar::removeItem() {
    {
        std::lock_guard lock(mutex_);
        if (!item_) return;
        item_.reset();
        // Removing the item also drops its recorded menu, so a later setMenu with the same entries
        // is traced again.
        menu_.clear();
    }
    Trace::shared().emit("status", "item removed");
}

std::optional<StatusItemRecord> DesktopStatusBar::item() const {
    std::lock_guard lock(mutex_);
    return item_;
}

// A separator takes precedence over a view and a view over the title, so a disabled entry with a
// view still shows as {view}.
std::string DesktopStatusBar::describe(const std::vector<StatusMenuEntry>& entries) {
    std::string text;
    for (const auto& entry : entries) {
        if (!text.empty()) text += " | ";
        if (entry.separator)
            text += "---";
        else if (!entry.view.empty())
            text += "{" + entry.view + "}";
        else
            text += entry.enabled ? entry.title : "(" + entry.title + ")";
    }
    return text;
}

void DesktopStatusBar::setMenu(std::vector<StatusMenuEntry> entries) {
    // Described before the entries are moved into menu_.
    const std::string text = describe(entries);
    {
        std::lock_guard lock(mutex_);
        if (menu_ == entries) return;
        menu_ = std::move(entries);
    }
    Trace::shared().emit("status", "menu [" + text + "]");
}

std::vector<StatusMenuEntry> DesktopStatusBar::menu() const {
    std::lock_guard lock(mutex_);
    return menu_;
}

void DesktopStatusBar::setChooseHandler(ChooseHandler handler) {
    std::lock_guard lock(mutex_);
    handler_ = handler ? std::make_shared<const ChooseHandler>(std::move(handler)) : nullptr;
}

bool DesktopStatusBar::choose(const std::string& title) {
    std::shared_ptr<const ChooseHandler> handler;
    {
        std::lock_guard lock(mutex_);
        handler = handler_;
    }
    Trace::shared().emit("menu", "chose \"" + title + "\"");
    // Without a handler only the choice is traced, not "no item".
    if (!handler) return false;
    const bool found = (*handler)(title);
    if (!found) Trace::shared().emit("menu", "no item \"" + title + "\"");
    return found;
}

void DesktopStatusBar::setOpenHandler(OpenHandler handler) {
    std::lock_guard lock(mutex_);
    openHandler_ = handler ? std::make_shared<const OpenHandler>(std::move(handler)) : nullptr;
}

bool DesktopStatusBar::open() {
    std::shared_ptr<const OpenHandler> handler;
    {
        std::lock_guard lock(mutex_);
        handler = openHandler_;
    }
    Trace::shared().emit("menu", "opened");
    // Both a missing handler and one returning false trace "no status menu".
    if (handler && (*handler)()) return true;
    Trace::shared().emit("menu", "no status menu");
    return false;
}

void DesktopStatusBar::menuDidOpen(std::vector<StatusMenuEntry> entries) {
    const std::string text = describe(entries);
    {
        std::lock_guard lock(mutex_);
        // No comparison here: the shown entries are stored and traced even when they equal the
        // recorded menu.
        menu_ = std::move(entries);
    }
    Trace::shared().emit("status", "menu open [" + text + "]");
}

void DesktopStatusBar::setPressHandler(ChooseHandler handler) {
    std::lock_guard lock(mutex_);
    pressHandler_ = handler ? std::make_shared<const ChooseHandler>(std::move(handler)) : nullptr;
}

bool DesktopStatusBar::press(const std::string& buttonTitle) {
    std::shared_ptr<const ChooseHandler> handler;
    {
        std::lock_guard lock(mutex_);
        handler = pressHandler_;
    }
    Trace::shared().emit("menu", "pressed \"" + buttonTitle + "\"");
    // Both a missing handler and one returning false trace "no button".
    if (handler && (*handler)(buttonTitle)) return true;
    Trace::shared().emit("menu", "no button \"" + buttonTitle + "\"");
    return false;
}

}  // namespace platform

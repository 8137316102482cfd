/*
 * Hands out status items, each marked as in the bar before its first publish, since publish() does
 * nothing outside it.
 */
#include "platform/appkit/StatusBar.h"

#include "platform/appkit/StatusItem.h"

namespace platform {

StatusBar& StatusBar::system() {
    // Allocated once and never deleted.
    static auto* bar = new StatusBar;
    return *bar;
}

std::shared_ptr<StatusItem> StatusBar::statusItem(double length) {
    auto item = std::make_shared<StatusItem>(length);
    item->inBar_ = true;
    item->publish();
    return item;
}

void StatusBar::removeStatusItem(const std::shared_ptr<StatusItem>& item) {
    if (item) item->withdraw();
}

} // namespace platform

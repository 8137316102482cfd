/*
 * Fills a status item's menu by asking the controller for the entries at positions 0, 1, 2 and so
 * on until it returns null.
 */
#include "framework/interface/menu/StatusMenuProtocol.h"

#include "platform/appkit/Menu.h"
#include "platform/appkit/MenuItem.h"
#include "platform/appkit/StatusItem.h"

namespace velmora {

void StatusMenuProtocol::attachMenu(const StatusMenuProtocol& controller) {
    const auto statusItem = controller.item();
    auto menu = controller.menu(statusItem);
    if (!menu) return;
    for (std::size_t index = 0;; ++index) {
        auto entry = controller.item(*menu, index);
        if (!entry) break;
        menu->addItem(entry);
    }
    // With a null status item the filled menu is not attached anywhere.
    if (statusItem) statusItem->setMenu(std::move(menu));
}

} // namespace velmora

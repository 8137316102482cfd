#pragma once
// The status item with its menu, as the composition root builds it and the application object
// keeps it. Implementations are built from a status bar (their constructor); controller() then
// fills a fresh menu from the layout and hands it to the status item. Main thread.
#include <cstddef>
#include <memory>

namespace platform {
class Menu;
class MenuItem;
class StatusBar;
class StatusItem;
}

namespace velmora {

class StatusMenuProtocol {
public:
    StatusMenuProtocol() = default;
    virtual ~StatusMenuProtocol() = default;
    StatusMenuProtocol(const StatusMenuProtocol&) = delete;
    StatusMenuProtocol& operator=(const StatusMenuProtocol&) = delete;

    virtual std::shared_ptr<platform::StatusItem> item() const = 0;
    // A new, empty menu for the status item; null when there is none.
    virtual std::shared_ptr<platform::Menu> menu(const std::shared_ptr<platform::StatusItem>& forStatusItem) const = 0;
    // The entry at a position of the layout; null at or past the end.
    virtual std::shared_ptr<platform::MenuItem> item(const platform::Menu& forMenu, std::size_t atIndex) const = 0;

    // Builds the controller over `statusBar`, fills its menu and sets it as the status item's.
    template <class Implementation>
    static std::shared_ptr<Implementation> controller(platform::StatusBar& withStatusItemForStatusBar) {
        auto made = std::make_shared<Implementation>(withStatusItemForStatusBar);
        attachMenu(*made);
        return made;
    }

    // Asks for the menu, adds the entries from position 0 until the first missing one and sets
    // the menu on the status item; without a menu the status item gets none.
    static void attachMenu(const StatusMenuProtocol& controller);
};

} // namespace velmora

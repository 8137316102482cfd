#pragma once
// An item in the status bar: a title and/or image and a menu. What it shows is recorded on the
// desktop's status bar (traced there); the desktop's opening of the menu, choice of a menu item by
// title and press of a button in an entry's view reach open(), chooseMenuItem() and
// pressButton() on the main queue. Main thread only.
#include "platform/foundation/Object.h"

#include "platform/desktop/DesktopStatusBar.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class Image;
class Menu;

class StatusItem : public Object, public std::enable_shared_from_this<StatusItem> {
public:
    explicit StatusItem(double length);
    ~StatusItem() override;

    double length() const { return length_; }
    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    std::shared_ptr<Image> image() const { return image_; }
    void setImage(std::shared_ptr<Image> image);
    std::shared_ptr<Menu> menu() const { return menu_; }
    void setMenu(std::shared_ptr<Menu> menu);

    // Chooses the first enabled menu item with that title (runs its action). False when there is
    // no such item.
    bool chooseMenuItem(const std::string& title);
    // Shows the menu: its entries as they are now (enabling, the views' contents) go to the
    // desktop. False without a menu or outside the bar.
    bool open();
    // Presses the first visible, enabled button with that title in an entry's view.
    bool pressButton(const std::string& title);
    // The menu's entries as the desktop records them.
    std::vector<StatusMenuEntry> menuEntries() const;

private:
    friend class StatusBar;
    void publish();
    void publishMenu();
    void withdraw();

    double length_;
    std::string title_;
    std::shared_ptr<Image> image_;
    std::shared_ptr<Menu> menu_;
    bool inBar_ = false;
};

} // namespace platform

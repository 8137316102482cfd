#pragma once
// An item in the status bar: a title and/or image and a menu. What it shows is recorded on the
// desktop's status bar (traced there), and the desktop's choice of a menu item by title reaches
// chooseMenuItem() on the main queue. Main thread only.
#include "platform/foundation/Object.h"

#include <memory>
#include <string>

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

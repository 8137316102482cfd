#pragma once
// The status item with the application's menu: the enable/disable row and the version line,
// About and Learn More, the presentation placeholder, Check for Updates and Send Feedback,
// Documentation, and Quit, in six groups with a separator between consecutive groups. The groups
// are made once per process and shared; every separator handed out is a new one. The status
// item stays in the bar while the controller lives. Main thread.
#include "framework/interface/menu/StatusMenuProtocol.h"

#include <memory>
#include <vector>

namespace velmora {

class StatusMenuController final : public StatusMenuProtocol {
public:
    using MenuItems = std::vector<std::shared_ptr<platform::MenuItem>>;

    static constexpr const char* menuTitle = "velmora";
    static constexpr const char* statusImageName = "Status";

    explicit StatusMenuController(platform::StatusBar& forStatusBar);

    std::shared_ptr<platform::StatusItem> item() const override { return item_; }
    std::shared_ptr<platform::Menu> menu(const std::shared_ptr<platform::StatusItem>& forStatusItem) const override;
    std::shared_ptr<platform::MenuItem> item(const platform::Menu& forMenu, std::size_t atIndex) const override;

    // The layout: the groups joined with separator entries.
    const MenuItems& menuItems() const { return menuItems_; }
    platform::StatusBar& statusBar() const { return statusBar_; }

    // A variable-length status item showing the application's "Status" template image (none when
    // the image is missing).
    static std::shared_ptr<platform::StatusItem> item(platform::StatusBar& forStatusBar);

    // The six groups, in menu order; each made on first use, once per process.
    static const MenuItems& disableVersionMenuItems();
    static const MenuItems& aboutLearnMoreMenuItems();
    static const MenuItems& managePresentationMenuItems();
    static const MenuItems& updatesFeedbackMenuItems();
    static const MenuItems& helpMenuItems();
    static const MenuItems& quitMenuItems();

private:
    const MenuItems menuItems_;
    const std::shared_ptr<platform::StatusItem> item_;
    platform::StatusBar& statusBar_;
};

} // namespace velmora

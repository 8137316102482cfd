#include "framework/interface/menu/StatusMenuController.h"

#include "framework/interface/about/AboutMenuItem.h"
#include "framework/interface/menu/CheckForUpdateMenuItem.h"
#include "framework/interface/menu/DisableMenuItem.h"
#include "framework/interface/menu/HelpDocumentationMenuItem.h"
#include "framework/interface/menu/LearnMoreMenuItem.h"
#include "framework/interface/menu/ManageSlideCodesMenuItem.h"
#include "framework/interface/menu/QuitMenuItem.h"
#include "framework/interface/menu/SendFeedbackMenuItem.h"
#include "framework/interface/menu/VersionMenuItem.h"
#include "platform/appkit/Image.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/StatusBar.h"
#include "platform/appkit/StatusItem.h"

namespace velmora {

namespace {

using MenuItems = StatusMenuController::MenuItems;

MenuItems joined() {
    const MenuItems* groups[] = {
        &StatusMenuController::disableVersionMenuItems(),   &StatusMenuController::aboutLearnMoreMenuItems(),
        &StatusMenuController::managePresentationMenuItems(), &StatusMenuController::updatesFeedbackMenuItems(),
        &StatusMenuController::helpMenuItems(),             &StatusMenuController::quitMenuItems(),
    };
    MenuItems layout;
    // One separator entry marks every place; item(forMenu:atIndex:) hands out fresh ones.
    const auto separator = platform::MenuItem::separatorItem();
    for (const auto* entries : groups) {
        if (!layout.empty()) layout.push_back(separator);
        layout.insert(layout.end(), entries->begin(), entries->end());
    }
    return layout;
}

} // namespace

StatusMenuController::StatusMenuController(platform::StatusBar& forStatusBar)
    : menuItems_(joined()), item_(item(forStatusBar)), statusBar_(forStatusBar) {}

std::shared_ptr<platform::StatusItem> StatusMenuController::item(platform::StatusBar& forStatusBar) {
    auto statusItem = forStatusBar.statusItem(platform::StatusBar::variableLength);
    // The image is the application's, not the framework's: the main bundle.
    if (auto image = platform::Image::named(statusImageName)) {
        image->setTemplate(true);
        statusItem->setImage(std::move(image));
    }
    return statusItem;
}

std::shared_ptr<platform::Menu> StatusMenuController::menu(const std::shared_ptr<platform::StatusItem>&) const {
    return std::make_shared<platform::Menu>(menuTitle);
}

std::shared_ptr<platform::MenuItem> StatusMenuController::item(const platform::Menu&, std::size_t atIndex) const {
    if (atIndex >= menuItems_.size()) return nullptr;
    const auto& entry = menuItems_[atIndex];
    // A menu takes an item only once, so every separator must be a new one.
    if (entry->isSeparatorItem()) return platform::MenuItem::separatorItem();
    return entry;
}

const MenuItems& StatusMenuController::disableVersionMenuItems() {
    // Made once, never destroyed: the items live as long as the status menu.
    static const auto* items = new MenuItems{DisableMenuItem::make(), makeMenuItem<VersionMenuItem>()};
    return *items;
}

const MenuItems& StatusMenuController::aboutLearnMoreMenuItems() {
    // Made once, never destroyed: the items live as long as the status menu.
    static const auto* items = new MenuItems{makeMenuItem<AboutMenuItem>(), makeMenuItem<LearnMoreMenuItem>()};
    return *items;
}

const MenuItems& StatusMenuController::managePresentationMenuItems() {
    // Made once, never destroyed: the items live as long as the status menu.
    static const auto* items = new MenuItems{makeMenuItem<ManageSlideCodesMenuItem>()};
    return *items;
}

const MenuItems& StatusMenuController::updatesFeedbackMenuItems() {
    // Made once, never destroyed: the items live as long as the status menu.
    static const auto* items = new MenuItems{makeMenuItem<CheckForUpdateMenuItem>(), makeMenuItem<SendFeedbackMenuItem>()};
    return *items;
}

const MenuItems& StatusMenuController::helpMenuItems() {
    // Made once, never destroyed: the items live as long as the status menu.
    static const auto* items = new MenuItems{makeMenuItem<HelpDocumentationMenuItem>()};
    return *items;
}

const MenuItems& StatusMenuController::quitMenuItems() {
    // Made once, never destroyed: the items live as long as the status menu.
    static const auto* items = new MenuItems{makeMenuItem<QuitMenuItem>()};
    return *items;
}

} // namespace velmora

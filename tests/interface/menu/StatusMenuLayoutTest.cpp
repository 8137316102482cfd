// The status menu as built: fourteen entries in six groups, fresh separators, only Quit with a
// key equivalent, and the entries without action shown disabled.
#include "framework/interface/menu/StatusMenuController.h"

#include "MenuTestFixture.h"
#include "framework/interface/menu/CheckForUpdateMenuItem.h"
#include "framework/interface/menu/DisableMenuItem.h"
#include "framework/interface/menu/MenuItem.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/StatusBar.h"
#include "platform/appkit/StatusItem.h"

#include <set>

namespace velmora::testing {
namespace {

class StatusMenuLayout : public MenuFixture {
protected:
    // Builds a controller on the system status bar; the tests read its menu through the status
    // item it returns.
    std::shared_ptr<StatusMenuController> build() {
        return StatusMenuProtocol::controller<StatusMenuController>(platform::StatusBar::system());
    }
};

// The shape one menu entry must have; an empty keyEquivalent means no key.
struct Entry {
    const char* title;  // nullptr: a separator; "" with a view: the row
    const char* keyEquivalent;
    bool enabled;
    const char* action;  // nullptr: none
};

TEST_F(StatusMenuLayout, HoldsTheSixGroupsWithSeparatorsBetween) {
    // Separators sit at 2, 5, 7, 10 and 12, which splits the fourteen rows into six groups: 0–1,
    // 3–4, 6, 8–9, 11 and 13.
    const Entry expected[] = {
        {"", "", false, nullptr},
        {"velmora v", "", false, nullptr},
        {nullptr, "", false, nullptr},
        {"About Velmora", "", true, MenuItem::actionSelector},
        {"Learn More About Velmora", "", true, MenuItem::actionSelector},
        {nullptr, "", false, nullptr},
        {"No Open Presentations", "", false, nullptr},
        {nullptr, "", false, nullptr},
        {"Check for Updates...", "", true, CheckForUpdateMenuItem::actionSelector},
        {"Send Feedback...", "", true, MenuItem::actionSelector},
        {nullptr, "", false, nullptr},
        {"Documentation", "", true, MenuItem::actionSelector},
        {nullptr, "", false, nullptr},
        {"Quit", "q", true, MenuItem::actionSelector},
    };
    auto controller = build();
    auto menu = controller->item()->menu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title(), "velmora");
    // Asserting the count first stops the loop from indexing past the end of a shorter menu.
    ASSERT_EQ(menu->numberOfItems(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        const auto entry = menu->item(i);
        const auto& want = expected[i];
        EXPECT_EQ(entry->isSeparatorItem(), want.title == nullptr);
        if (want.title) {
            // The version line's text continues with the version.
            EXPECT_EQ(entry->title().rfind(want.title, 0), 0u) << entry->title();
        }
        EXPECT_EQ(entry->keyEquivalent(), want.keyEquivalent);
        EXPECT_EQ(entry->isEnabled(), want.enabled);
        // An entry without an action must report no action at all, not an empty action name.
        EXPECT_EQ(entry->action(), want.action ? std::optional<std::string>(want.action) : std::nullopt);
        // Every item that acts is its own target.
        if (want.action) {
            EXPECT_EQ(entry->target(), entry);
        }
    }
    // The first row is the disabled item that shows a view rather than a title.
    EXPECT_TRUE(std::dynamic_pointer_cast<DisableMenuItem>(menu->item(0)));
    EXPECT_TRUE(menu->item(0)->view());
}

TEST_F(StatusMenuLayout, SeparatorsAreNewOnEveryCallItemsAreShared) {
    auto controller = build();
    const auto& menu = *controller->item()->menu();
    // For a separator index each call makes a new separator, while index 3 (About) and index 13
    // (Quit) give back the same object each time.
    EXPECT_NE(controller->item(menu, 2), controller->item(menu, 2));
    EXPECT_EQ(controller->item(menu, 3), controller->item(menu, 3));
    EXPECT_EQ(controller->item(menu, 13), controller->item(menu, 13));
    // The stored layout joins with separator entries, but the built menu holds five distinct ones.
    std::set<std::shared_ptr<platform::MenuItem>> separators;
    // The set counts by pointer, so five entries mean five distinct separator objects, one for
    // each of the five gaps between the six groups.
    for (const auto& entry : menu.items())
        if (entry->isSeparatorItem()) separators.insert(entry);
    EXPECT_EQ(separators.size(), 5u);
}

TEST_F(StatusMenuLayout, NothingAtOrPastTheEnd) {
    auto controller = build();
    const auto& menu = *controller->item()->menu();
    ASSERT_EQ(controller->menuItems().size(), 14u);
    EXPECT_TRUE(controller->item(menu, 13));
    // With fourteen entries, 13 is the last valid index; 14 and any larger index give null rather
    // than failing.
    EXPECT_FALSE(controller->item(menu, 14));
    EXPECT_FALSE(controller->item(menu, 1000));
}

TEST_F(StatusMenuLayout, GroupsAreMadeOnceAndSharedByEveryLayout) {
    auto first = build();
    const auto firstItems = first->menuItems();
    first.reset();
    // The items left the first menu with it, so a second menu can take them again.
    auto second = build();
    ASSERT_EQ(second->menuItems().size(), firstItems.size());
    // Separators are skipped because each build makes new ones; only the group items have to be
    // the same objects.
    for (std::size_t i = 0; i < firstItems.size(); ++i)
        if (!firstItems[i]->isSeparatorItem()) {
            EXPECT_EQ(second->menuItems()[i], firstItems[i]) << i;
        }
    // Equal addresses show that quitMenuItems returns one stored list on every call, not a new
    // copy.
    EXPECT_EQ(&StatusMenuController::quitMenuItems(), &StatusMenuController::quitMenuItems());
}

// A controller whose menu comes back empty: the status item keeps no menu.
class NoMenuController final : public StatusMenuProtocol {
public:
    // Takes a variable-length status item from the bar it is given.
    explicit NoMenuController(platform::StatusBar& bar) : item_(bar.statusItem(platform::StatusBar::variableLength)) {}
    std::shared_ptr<platform::StatusItem> item() const override { return item_; }
    // Returns no menu, whatever the status item.
    std::shared_ptr<platform::Menu> menu(const std::shared_ptr<platform::StatusItem>&) const override { return nullptr; }
    std::shared_ptr<platform::MenuItem> item(const platform::Menu&, std::size_t) const override {
        // Reaching this fails the test: without a menu, building the controller must never ask for
        // an entry.
        ADD_FAILURE() << "asked for an entry without a menu";
        return nullptr;
    }

private:
    std::shared_ptr<platform::StatusItem> item_;
};

TEST_F(StatusMenuLayout, WithoutAMenuTheStatusItemGetsNone) {
    auto controller = StatusMenuProtocol::controller<NoMenuController>(platform::StatusBar::system());
    EXPECT_FALSE(controller->item()->menu());
}

TEST_F(StatusMenuLayout, TheDesktopSeesTheStatusItemAndItsEntries) {
    auto controller = build();
    // The desktop mirrors the status bar: entry 2 is a separator, entry 6 (No Open Presentations)
    // is disabled, and entry 13 is Quit and enabled.
    auto entries = platform::Desktop::current()->statusBar().menu();
    ASSERT_EQ(entries.size(), 14u);
    EXPECT_TRUE(entries[2].separator);
    EXPECT_EQ(entries[13].title, "Quit");
    EXPECT_TRUE(entries[13].enabled);
    EXPECT_FALSE(entries[6].enabled);
    EXPECT_TRUE(platform::Desktop::current()->statusBar().item());
    controller.reset();
    // Dropping the controller removes the status item from the desktop, so the item lives only as
    // long as its controller.
    EXPECT_FALSE(platform::Desktop::current()->statusBar().item());
}

} // namespace
} // namespace velmora::testing

/*
 * Tests the status item, its menu and alerts against what the simulated desktop records. The
 * fixture builds a menu of a version line, a separator and Quit, whose action stores the sender in
 * chosen, so a test can tell which item ran and when. A choice made on the desktop runs its action
 * on a later main-queue turn, while performActionForItem runs it before returning.
 */
#include "platform/appkit/StatusItem.h"

#include "AppkitTestEnvironment.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/MenuItem.h"
#include "platform/appkit/StatusBar.h"

#include <gmock/gmock.h>

namespace platform::testing {
namespace {

using ::testing::ElementsAre;

class StatusItemTest : public AppkitTest {
protected:
    std::shared_ptr<Menu> makeMenu() {
        auto menu = std::make_shared<Menu>("velmora");
        auto version = std::make_shared<MenuItem>("velmora v1.0");
        auto quit = std::make_shared<MenuItem>("Quit", "q");
        quit->setAction("actionFromMenuItem:", [this](const std::shared_ptr<MenuItem>& sender) { chosen.push_back(sender); });
        menu->addItem(version);
        menu->addItem(MenuItem::separatorItem());
        menu->addItem(quit);
        return menu;
    }
    std::vector<std::shared_ptr<MenuItem>> chosen;
};

// Desktop entries hold a title, a separator flag and an enabled flag; retitling an item updates
// the record, and releasing the status item removes it from the desktop.
TEST_F(StatusItemTest, ItemAndMenuAreRecordedOnTheDesktop) {
    auto item = StatusBar::system().statusItem(StatusBar::variableLength);
    item->setTitle("V");
    item->setMenu(makeMenu());
    ASSERT_TRUE(desktop->statusBar().item());
    EXPECT_EQ(desktop->statusBar().item()->title, "V");
    EXPECT_THAT(desktop->statusBar().menu(),
                ElementsAre(StatusMenuEntry{"velmora v1.0", false, false}, StatusMenuEntry{"", true, false},
                            StatusMenuEntry{"Quit", false, true}));
    item->menu()->item(0)->setTitle("velmora v2.0");
    EXPECT_EQ(desktop->statusBar().menu().front().title, "velmora v2.0");
    item.reset();
    EXPECT_FALSE(desktop->statusBar().item());
}

TEST_F(StatusItemTest, ChoosingOnTheDesktopRunsTheActionOnALaterTurn) {
    auto item = StatusBar::system().statusItem(StatusBar::variableLength);
    item->setMenu(makeMenu());
    EXPECT_TRUE(desktop->statusBar().choose("Quit"));
    EXPECT_TRUE(chosen.empty());
    dispatch::runUntilIdle();
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], item->menu()->item(2));
    EXPECT_FALSE(desktop->statusBar().choose("velmora v1.0"));  // no action: disabled
    EXPECT_FALSE(desktop->statusBar().choose("Nothing"));
}

// An item without an action is disabled and one with an action enabled; an item already in a menu
// cannot be added to another, an index past the end gives nullptr, and each separatorItem call
// makes a new item.
TEST_F(StatusItemTest, MenuItemsFollowAutomaticEnablingAndBelongToOneMenu) {
    auto menu = makeMenu();
    EXPECT_FALSE(menu->item(0)->isEnabled());
    EXPECT_TRUE(menu->item(2)->isEnabled());
    EXPECT_EQ(menu->item(2)->action(), "actionFromMenuItem:");
    EXPECT_EQ(menu->item(2)->keyEquivalent(), "q");
    EXPECT_FALSE(std::make_shared<Menu>()->addItem(menu->item(2)));
    EXPECT_EQ(menu->item(3), nullptr);
    EXPECT_NE(MenuItem::separatorItem(), MenuItem::separatorItem());
    EXPECT_TRUE(menu->performActionForItem(2));
    EXPECT_FALSE(menu->performActionForItem(0));
    EXPECT_EQ(chosen.size(), 1u);
}

// The queued answer is used by the first runModal, choosing the second button; with none left
// queued, the second call returns the first button, and both showings are recorded.
TEST_F(StatusItemTest, AlertIsAnsweredByTheDesktop) {
    Alert alert;
    alert.setMessageText("Move to Applications folder?");
    alert.addButton("Move");
    alert.addButton("Do Not Move");
    desktop->alerts().queueAnswer(std::string("Do Not Move"));
    EXPECT_EQ(alert.runModal(), Alert::secondButtonReturn);
    EXPECT_EQ(alert.runModal(), Alert::firstButtonReturn);
    ASSERT_EQ(desktop->alerts().shown().size(), 2u);
    EXPECT_EQ(desktop->alerts().shown()[0].messageText, "Move to Applications folder?");
}

} // namespace
} // namespace platform::testing

// The status menu as the desktop uses it: opening shows the entries as they are now, hosted
// views included; a button in an entry's view is pressed by its title; and our windows are
// closed through their close button. Only http(s) pages go to the browser.
#include "AppkitTestEnvironment.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/Button.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/MenuItem.h"
#include "platform/appkit/StatusBar.h"
#include "platform/appkit/StatusItem.h"
#include "platform/appkit/TextFieldCell.h"
#include "platform/appkit/Window.h"
#include "platform/appkit/Workspace.h"

#include <gmock/gmock.h>

namespace platform::testing {
namespace {

// Handles only the press: selector, storing the sending button's title so tests see which button
// was pressed; any other selector returns false.
class Presser : public Responder {
public:
    bool tryToPerform(const std::string& selector, const std::shared_ptr<Object>& sender) override {
        if (selector != "press:") return false;
        pressed.push_back(std::static_pointer_cast<Button>(sender)->title());
        return true;
    }
    std::vector<std::string> pressed;
};

class StatusMenuDesktopTest : public AppkitTest {
protected:
    // The application is connected before the status item exists. A row holding the Stop and Start
    // buttons, both targeting presser, and then the Running label is hosted in the first menu
    // entry, followed by a separator and Quit; hiding Start leaves Stop as the only button that
    // can be pressed.
    void SetUp() override {
        AppkitTest::SetUp();
        Application::shared()->connect();
        row = std::make_shared<View>();
        label = std::make_shared<TextFieldCell>(Rect(), "Running");
        for (const char* title : {"Stop", "Start"}) {
            auto button = std::make_shared<Button>(Rect(), title);
            button->setAction("press:");
            button->setTarget(presser);
            buttons.push_back(button);
            row->addSubview(button);
        }
        row->addSubview(label);
        buttons[1]->setHidden(true);
        auto host = std::make_shared<MenuItem>();
        host->setView(row);
        auto quit = std::make_shared<MenuItem>("Quit", "q");
        quit->setAction("actionFromMenuItem:", [](const std::shared_ptr<MenuItem>&) {});
        auto menu = std::make_shared<Menu>("velmora");
        menu->addItem(host);
        menu->addItem(MenuItem::separatorItem());
        menu->addItem(quit);
        item = StatusBar::system().statusItem(StatusBar::variableLength);
        item->setMenu(menu);
    }

    // Created with the fixture, so it exists before SetUp makes it the buttons' target.
    std::shared_ptr<Presser> presser = std::make_shared<Presser>();
    std::shared_ptr<View> row;
    std::shared_ptr<TextFieldCell> label;
    std::vector<std::shared_ptr<Button>> buttons;
    std::shared_ptr<StatusItem> item;
};

// Changes made after the menu was set appear on open: the new label text and Stop's disabled state
// show in both the trace and the first entry's view description.
TEST_F(StatusMenuDesktopTest, OpeningShowsTheEntriesAsTheyAreNow) {
    label->setTitle("Stopped");  // a change the menu's record has not seen
    buttons[0]->setEnabled(false);
    EXPECT_TRUE(desktop->statusBar().open());
    EXPECT_TRUE(traced("status: menu open [{[Stop] disabled, Stopped} | --- | Quit]"));
    EXPECT_EQ(desktop->statusBar().menu().front().view, "[Stop] disabled, Stopped");
}

// Stop is visible and enabled, Start is hidden, Running is a label and Quit is a menu item rather
// than a button in a view, so only Stop is pressed; once disabled, Stop cannot be pressed either.
TEST_F(StatusMenuDesktopTest, OnlyAVisibleEnabledButtonIsPressed) {
    struct Case {
        const char* title;
        bool pressed;
    };
    const Case cases[] = {{"Stop", true}, {"Start", false}, {"Running", false}, {"Quit", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        presser->pressed.clear();
        EXPECT_EQ(desktop->statusBar().press(c.title), c.pressed);
        EXPECT_EQ(presser->pressed, c.pressed ? std::vector<std::string>{c.title} : std::vector<std::string>{});
    }
    EXPECT_TRUE(traced("menu: no button \"Start\""));
    buttons[0]->setEnabled(false);
    EXPECT_FALSE(desktop->statusBar().press("Stop"));
}

// After the status item is released there is no status menu, so open and press both fail and leave
// a trace.
TEST_F(StatusMenuDesktopTest, WithoutTheStatusItemThereIsNothingToOpenOrPress) {
    item.reset();
    EXPECT_FALSE(desktop->statusBar().open());
    EXPECT_FALSE(desktop->statusBar().press("Stop"));
    EXPECT_TRUE(traced("menu: no status menu"));
}

// Without a title, closeOwnWindow closes the front-most of our windows, here the untitled front
// one; with a title, only a window of that title; each close shows after a main-queue turn, and
// once no window is visible the call fails with a trace.
TEST_F(StatusMenuDesktopTest, CloseButtonsCloseTheFrontMostOfOurWindows) {
    auto back = std::make_shared<Window>(Rect(0, 0, 100, 100), Window::titledStyle | Window::closableStyle);
    back->setTitle("Back");
    back->orderFront(nullptr);
    auto front = std::make_shared<Window>(Rect(200, 0, 100, 100), Window::titledStyle | Window::closableStyle);
    front->orderFront(nullptr);

    EXPECT_TRUE(desktop->closeOwnWindow());
    dispatch::runUntilIdle();
    EXPECT_FALSE(front->isVisible());
    EXPECT_TRUE(back->isVisible());

    EXPECT_FALSE(desktop->closeOwnWindow(std::string("Elsewhere")));
    EXPECT_TRUE(desktop->closeOwnWindow(std::string("Back")));
    dispatch::runUntilIdle();
    EXPECT_FALSE(back->isVisible());
    EXPECT_FALSE(desktop->closeOwnWindow());
    EXPECT_TRUE(traced("window: no window to close"));
}

// Only http and https URLs are opened; file, mailto and relative URLs are refused and never reach
// the browser's record, which keeps the opened ones in order.
TEST_F(StatusMenuDesktopTest, OnlyWebPagesGoToTheBrowser) {
    struct Case {
        const char* url;
        bool opened;
    };
    const Case cases[] = {{"http://www.example.org", true},
                          {"https://help.example.org/support/home", true},
                          {"file:///etc/passwd", false},
                          {"mailto:help@example.org", false},
                          {"relative/page", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(Workspace::shared().open(*Url::parse(c.url)), c.opened);
    }
    EXPECT_THAT(desktop->browser().openedUrls(),
                ::testing::ElementsAre("http://www.example.org", "https://help.example.org/support/home"));
}

} // namespace
} // namespace platform::testing

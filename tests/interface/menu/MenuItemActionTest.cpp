// What choosing the simple items does: web pages in the browser, Quit through the application
// object, Check for Updates through the update manager or a report that there is none.
#include "MenuTestFixture.h"
#include "framework/interface/menu/CheckForUpdateMenuItem.h"
#include "framework/interface/menu/HelpDocumentationMenuItem.h"
#include "framework/interface/menu/LearnMoreMenuItem.h"
#include "framework/interface/menu/QuitMenuItem.h"
#include "framework/interface/menu/SendFeedbackMenuItem.h"
#include "framework/interface/menu/VersionMenuItem.h"
#include "framework/interface/updates/UpdateManagerProtocol.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/Window.h"
#include "platform/appkit/WindowController.h"

namespace velmora::testing {
namespace {

using ::testing::_;
using ::testing::Truly;

class MenuItemAction : public MenuFixture {
protected:
    // Items act only inside a menu with automatic enabling, as in the status menu.
    template <class T>
    void choose(const std::shared_ptr<T>& item) {
        // The item goes in at index 0, so performing index 0 chooses it; the check also fails if
        // the menu reports that it performed nothing.
        auto menu = std::make_shared<platform::Menu>("velmora");
        menu->addItem(item);
        EXPECT_TRUE(menu->performActionForItem(0));
        // Emptying the menu lets the same item be added to a new menu on the next call, which the
        // Send Feedback tests rely on when they choose one item twice.
        menu->removeAllItems();
    }
    // Each case installs a fresh desktop first, so this list holds only the pages opened since
    // then.
    static std::vector<std::string> browserPages() { return platform::Desktop::current()->browser().openedUrls(); }
};

// One row: a maker that builds the item from a host, and the pages expected after choosing it,
// where an empty list means nothing may be opened.
struct WebPageCase {
    const char* name;
    std::function<std::shared_ptr<URLMenuItem>(const std::string& host)> make;
    const char* host;
    std::vector<std::string> opened;
};

TEST_F(MenuItemAction, WebPageItemsOpenTheirSiteInTheBrowser) {
    auto learnMore = [](const std::string& host) { return makeMenuItem<LearnMoreMenuItem>(host); };
    auto help = [](const std::string& host) { return makeMenuItem<HelpDocumentationMenuItem>(host); };
    // The product item opens the bare host over http and the help item opens the host's support
    // home over https; an empty host or one with a blank in it opens nothing at all.
    const WebPageCase cases[] = {
        {"product site: the origin over http", learnMore, "www.example.org", {"http://www.example.org"}},
        {"help site: the support home over https", help, "help.example.org", {"https://help.example.org/support/home"}},
        {"no product host: nothing", learnMore, "", {}},
        {"no help host: nothing", help, "", {}},
        {"a host that does not parse: nothing", help, "exa mple.org", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new default desktop per case starts the browser's record empty, so pages from earlier
        // rows never reach a later row's comparison.
        platform::Desktop::install(platform::Desktop::makeDefault());
        choose(c.make(c.host));
        EXPECT_EQ(browserPages(), c.opened);
    }
}

TEST_F(MenuItemAction, VersionLineReadsTheShortVersionAndIsDisabled) {
    // The title is "velmora v" followed by the given text unchanged, or by the application's
    // version when none is given.
    EXPECT_EQ(VersionMenuItem("2.1 beta 4").title(), "velmora v2.1 beta 4");
    EXPECT_EQ(VersionMenuItem().title(), "velmora v" + VelmoraApp::version().version());
    auto menu = std::make_shared<platform::Menu>();
    auto item = std::make_shared<VersionMenuItem>();
    menu->addItem(item);
    // Being added to a menu does not enable it.
    EXPECT_FALSE(item->isEnabled());
}

TEST_F(MenuItemAction, QuitHandsTheChosenItemToTheApplicationObject) {
    auto app = launch();
    auto quit = makeMenuItem<QuitMenuItem>();
    choose(quit);
    // Choosing Quit marks the application as terminating and records the item itself as the
    // sender; the exit status checked next is the fixture's.
    EXPECT_TRUE(app->status().isTerminating());
    EXPECT_EQ(app->status().sender(), quit);
    EXPECT_EQ(exitStatus, 0);
}

// Records each sender passed to checkForUpdates and does nothing else; it reports no delegate and
// ignores any that is set.
class RecordingUpdateManager final : public UpdateManagerProtocol {
public:
    void checkForUpdates(const std::shared_ptr<platform::Object>& sender) override { senders.push_back(sender); }
    std::shared_ptr<UpdateManagerDelegate> delegate() const override { return nullptr; }
    void setDelegate(std::weak_ptr<UpdateManagerDelegate>) override {}
    std::vector<std::shared_ptr<platform::Object>> senders;
};

TEST_F(MenuItemAction, CheckForUpdatesAsksTheManagerWithTheItemAsSender) {
    launch();
    auto manager = std::make_shared<RecordingUpdateManager>();
    // Times(0): a failing report through the error handler fails this test even though the manager
    // was reached.
    EXPECT_CALL(*errorHandler, track(::testing::A<const platform::Error&>(), _)).Times(0);
    auto item = makeMenuItem<CheckForUpdateMenuItem>([manager] { return manager; });
    choose(item);
    ASSERT_EQ(manager->senders.size(), 1u);
    // The item passes itself, not the menu, as the sender, and asks exactly once per choice.
    EXPECT_EQ(manager->senders[0], item);
    // Emptying the record drops the manager's hold on the item; otherwise the two would keep each
    // other alive after the test.
    manager->senders.clear();  // the item holds the manager through its callable
}

TEST_F(MenuItemAction, CheckForUpdatesWithoutManagerReportsNoUpdaterOnce) {
    launch();  // the fixture's configuration has no update manager
    // Only errors with code 201 match, and Times(1) fails on none as well as on a second report.
    EXPECT_CALL(*errorHandler, track(::testing::Matcher<const platform::Error&>(Truly([](const platform::Error& error) {
                                         return error.code() == 201;
                                     })),
                                     _))
        .Times(1);
    choose(makeMenuItem<CheckForUpdateMenuItem>());
}

TEST_F(MenuItemAction, SendFeedbackTwiceLeavesOneFormTheNewOne) {
    launch();
    std::vector<std::pair<FeedbackMode, std::shared_ptr<platform::Object>>> asked;
    // The opener records the mode and sender of each call and returns a new controller for a new
    // 300 by 200 window; asked is declared before item, so it outlives the item that holds this
    // lambda.
    auto opener = [&](FeedbackMode mode, const std::shared_ptr<platform::Object>& sender) {
        asked.emplace_back(mode, sender);
        auto window = std::make_shared<platform::Window>(platform::Rect(0, 0, 300, 200),
                                                         platform::Window::titledStyle | platform::Window::closableStyle);
        return std::make_shared<platform::WindowController>(window);
    };
    auto item = makeMenuItem<SendFeedbackMenuItem>(opener);
    choose(item);
    const auto first = item->windowController();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->window()->isVisible());  // shown with the item as sender

    choose(item);
    const auto second = item->windowController();
    ASSERT_TRUE(second);
    // The second choice builds a new controller rather than showing the first one again, and hides
    // the first window.
    EXPECT_NE(second, first);
    EXPECT_FALSE(first->window()->isVisible());
    EXPECT_TRUE(second->window()->isVisible());
    ASSERT_EQ(asked.size(), 2u);
    for (const auto& [mode, sender] : asked) {
        EXPECT_EQ(mode, FeedbackMode::userInitiated);
        EXPECT_EQ(sender, item);
    }
}

TEST_F(MenuItemAction, SendFeedbackWithoutAFormClosesTheOldOneAndKeepsNothing) {
    launch();
    bool openable = true;
    // openable is captured by reference, so setting it to false before the second choice makes
    // that call return an empty controller.
    auto item = makeMenuItem<SendFeedbackMenuItem>([&](FeedbackMode, const std::shared_ptr<platform::Object>&) {
        if (!openable) return std::shared_ptr<platform::WindowController>();
        return std::make_shared<platform::WindowController>(
            std::make_shared<platform::Window>(platform::Rect(0, 0, 300, 200), platform::Window::titledStyle));
    });
    choose(item);
    const auto first = item->windowController();
    ASSERT_TRUE(first);
    openable = false;
    choose(item);
    // An empty controller from the opener is not kept: the item ends up holding none, and the
    // earlier window is still hidden.
    EXPECT_FALSE(item->windowController());
    EXPECT_FALSE(first->window()->isVisible());
}

} // namespace
} // namespace velmora::testing

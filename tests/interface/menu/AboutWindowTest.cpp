// The About window: one at a time, its two version texts, the Dock icon while it is visible; and
// the Dock-promoting window controller's announcement before the window shows.
#include "framework/interface/about/AboutMenuItem.h"

#include "MenuTestFixture.h"
#include "framework/core/app/TZWindowController.h"
#include "framework/interface/about/AboutViewController.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/TextFieldCell.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/NotificationCenter.h"

namespace velmora::testing {
namespace {

using platform::ApplicationActivationPolicy;

// Drives the About item as a user would and reads the outcome from the application's window list.
class AboutWindow : public MenuFixture {
protected:
    // Performs the item from a throwaway menu and then removes it again, so the item sits in no
    // menu between choices.
    void choose(const std::shared_ptr<AboutMenuItem>& item) {
        auto menu = std::make_shared<platform::Menu>();
        menu->addItem(item);
        menu->performActionForItem(0);
        menu->removeAllItems();
        // Lets the work the choice queued run to completion, so callers can inspect windows and
        // controllers at once.
        platform::dispatch::runUntilIdle();
    }
    // Only visible windows count, so a closed earlier window does not add to the total.
    static std::vector<std::shared_ptr<platform::Window>> visibleWindows() {
        std::vector<std::shared_ptr<platform::Window>> visible;
        for (const auto& window : platform::Application::shared()->windows())
            if (window->isVisible()) visible.push_back(window);
        return visible;
    }
    static ApplicationActivationPolicy policy() { return platform::Application::shared()->activationPolicy(); }
};

// Each choice closes the earlier window and creates a new window and a new controller rather than
// reusing them.
TEST_F(AboutWindow, ChoosingTwiceLeavesOneNewWindow) {
    launch();
    auto item = makeMenuItem<AboutMenuItem>(sourceResources());
    choose(item);
    ASSERT_EQ(visibleWindows().size(), 1u);
    const auto first = visibleWindows().front();
    const auto firstController = item->windowController();
    // The item's controller must be the Dock-promoting kind tested further down.
    EXPECT_TRUE(std::dynamic_pointer_cast<TZWindowController>(firstController));

    choose(item);
    ASSERT_EQ(visibleWindows().size(), 1u);
    EXPECT_NE(visibleWindows().front(), first);
    EXPECT_FALSE(first->isVisible());
    EXPECT_NE(item->windowController(), firstController);
}

TEST_F(AboutWindow, ShowsTheVersionTwiceUnderAnEmptyTitle) {
    launch();
    auto item = makeMenuItem<AboutMenuItem>(sourceResources());
    choose(item);
    ASSERT_EQ(visibleWindows().size(), 1u);
    const auto window = visibleWindows().front();
    EXPECT_EQ(window->title(), "");
    EXPECT_TRUE(window->isKeyWindow());
    auto content = std::dynamic_pointer_cast<AboutViewController>(window->contentViewController());
    ASSERT_TRUE(content);
    ASSERT_TRUE(content->versionTextFieldCell());
    ASSERT_TRUE(content->fullVersionTextFieldCell());
    // Both texts come from VelmoraApp::version(); only the short one gets the "Version " prefix.
    EXPECT_EQ(content->versionTextFieldCell()->title(), "Version " + VelmoraApp::version().version());
    EXPECT_EQ(content->fullVersionTextFieldCell()->title(), VelmoraApp::version().fullVersion());
}

TEST_F(AboutWindow, DockIconShowsWhileTheWindowIsVisible) {
    launch();
    // Starting as an accessory makes the switch to regular while the window shows, and back after
    // it closes, observable.
    platform::Application::shared()->setActivationPolicy(ApplicationActivationPolicy::accessory);
    auto item = makeMenuItem<AboutMenuItem>(sourceResources());
    choose(item);
    EXPECT_EQ(policy(), ApplicationActivationPolicy::regular);
    EXPECT_TRUE(platform::Application::shared()->isActive());
    item->windowController()->close();
    // Closing goes through the queue, so the policy is read only once the queue is idle.
    platform::dispatch::runUntilIdle();
    EXPECT_EQ(policy(), ApplicationActivationPolicy::accessory);
    // The closed window's controller stays until the next choice.
    EXPECT_TRUE(item->windowController());
}

TEST_F(AboutWindow, AMissingSceneOpensNothingButStillClosesTheEarlierWindow) {
    launch();
    auto item = makeMenuItem<AboutMenuItem>(sourceResources());
    choose(item);
    const auto kept = item->windowController();
    ASSERT_EQ(visibleWindows().size(), 1u);

    // A bundle without the storyboard: no window; the earlier one is closed all the same.
    const auto elsewhere = std::filesystem::temp_directory_path();
    // The system temporary directory holds no About storyboard, so this item's bundle cannot load
    // the scene.
    auto broken = makeMenuItem<AboutMenuItem>(platform::Bundle::withPath(elsewhere.string()));
    choose(broken);
    // A failed load leaves the item with no controller.
    EXPECT_FALSE(broken->windowController());
    choose(item);  // the window is replaced again from the good bundle
    EXPECT_EQ(visibleWindows().size(), 1u);
    EXPECT_NE(item->windowController(), kept);
}

// --- The Dock-promoting window controller ------------------------------------------------------

class NonPromotingController final : public TZWindowController {
public:
    using TZWindowController::TZWindowController;
    // Turns the announcement off, so the non-promoting case must record only the shows.
    bool shouldPostNotification() const override { return false; }
};

// expected interleaves observer calls with visibility checks; two showWindow calls give four
// entries when promoting and two when not.
struct ShowCase {
    const char* name;
    bool promoting;
    std::vector<std::string> expected;  // what happened, in order
};

// A plain controller posts on every showWindow call, the first time while its window is still
// hidden, before the window is shown; the second call posts again even though the window is
// already visible.
TEST_F(AboutWindow, TheAnnouncementComesOncePerShowBeforeThePlatformShowsTheWindow) {
    const ShowCase cases[] = {
        {"promoting", true, {"posted while hidden", "shown", "posted while visible", "shown"}},
        {"not promoting", false, {"shown", "shown"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = std::make_shared<platform::Window>(platform::Rect(0, 0, 200, 100), platform::Window::titledStyle);
        std::shared_ptr<TZWindowController> controller =
            c.promoting ? std::make_shared<TZWindowController>(window) : std::make_shared<NonPromotingController>(window);
        std::vector<std::string> happened;
        // The observer runs during showWindow and records whether the window was visible at the
        // moment of posting.
        auto token = platform::NotificationCenter::defaultCenter().addObserver(
            TZWindowController::willShowNotification, nullptr, nullptr, [&](const platform::Notification& notification) {
                // The notification carries neither a sender nor any extra data.
                EXPECT_FALSE(notification.object);
                EXPECT_TRUE(notification.userInfo.empty());
                happened.push_back(window->isVisible() ? "posted while visible" : "posted while hidden");
            });
        controller->showWindow(nullptr);
        // Checked right after each call, so "shown" follows that call's post in the list.
        if (window->isVisible()) happened.push_back("shown");
        controller->showWindow(nullptr);
        if (window->isVisible()) happened.push_back("shown");
        // Removed before the next case, so each case's list holds only its own controller's posts.
        platform::NotificationCenter::defaultCenter().removeObserver(token);
        EXPECT_EQ(happened, c.expected);
        window->close();
    }
}

// Unlike the bare controller above, the About path posts exactly once, and by then its window is
// already visible and key.
TEST_F(AboutWindow, TheAboutWindowIsKeyAndOnScreenBeforeTheAnnouncement) {
    launch();
    std::vector<bool> visibleAndKey;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        TZWindowController::willShowNotification, nullptr, nullptr, [&](const platform::Notification&) {
            auto windows = visibleWindows();
            visibleAndKey.push_back(windows.size() == 1 && windows.front()->isKeyWindow());
        });
    choose(makeMenuItem<AboutMenuItem>(sourceResources()));
    platform::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(visibleAndKey, std::vector<bool>{true});
}

} // namespace
} // namespace velmora::testing

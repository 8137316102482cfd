/*
 * Tests window ordering and closing against the simulated window server. A controller and a
 * delegate log each lifecycle callback together with whether the window was still visible, so the
 * expected log fixes the order in which closing informs observers, the delegate and the content
 * controller. Other tests cover how frames map to the server's flipped display coordinates, who
 * keeps windows alive, window controllers, and which screen a window belongs to.
 */
#include "platform/appkit/Window.h"

#include "AppkitTestEnvironment.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/Screen.h"
#include "platform/appkit/View.h"
#include "platform/appkit/ViewController.h"
#include "platform/appkit/WindowController.h"
#include "platform/appkit/WindowDelegate.h"
#include "platform/foundation/NotificationCenter.h"

#include <gmock/gmock.h>

namespace platform::testing {
namespace {

using ::testing::ElementsAre;

class RecordingController : public ViewController {
public:
    explicit RecordingController(std::vector<std::string>& log) : log_(log) {}
    // Gives the view a 640 by 480 frame, which a window made from this controller adopts as its
    // own frame.
    void loadView() override { setView(std::make_shared<View>(Rect(0, 0, 640, 480))); }
    void viewDidLoad() override { log_.push_back("did load"); }
    void viewWillAppear() override { log_.push_back("will appear"); }
    void viewDidAppear() override { log_.push_back("did appear"); }
    void viewWillDisappear() override { log_.push_back(visibleWindow() ? "will disappear (visible)" : "will disappear"); }
    void viewDidDisappear() override { log_.push_back(visibleWindow() ? "did disappear (visible)" : "did disappear"); }

private:
    // Reaches the window through the view, so it tells whether the view is still in a shown window
    // when a callback runs.
    bool visibleWindow() {
        auto window = view()->window();
        return window && window->isVisible();
    }
    std::vector<std::string>& log_;
};

class RecordingWindowDelegate : public WindowDelegate {
public:
    explicit RecordingWindowDelegate(std::vector<std::string>& log) : log_(log) {}
    void windowWillClose(const Notification& notification) override {
        auto window = std::dynamic_pointer_cast<Window>(notification.object);
        log_.push_back(window && window->isVisible() ? "delegate (visible)" : "delegate");
    }

private:
    std::vector<std::string>& log_;
};

class WindowTest : public AppkitTest {
protected:
    std::vector<std::string> log;
};

TEST_F(WindowTest, CloseTellsEveryoneWhileVisibleThenHidesAndLetsTheViewDisappear) {
    auto controller = std::make_shared<RecordingController>(log);
    // Constructing the window from a controller loads its view at once, which is why "did load"
    // leads the log.
    auto window = std::make_shared<Window>(controller);
    EXPECT_EQ(window->frame(), Rect(0, 0, 640, 480));
    auto delegate = std::make_shared<RecordingWindowDelegate>(log);
    window->setDelegate(delegate);
    window->makeKeyAndOrderFront(nullptr);
    ASSERT_TRUE(window->isVisible());
    auto token = NotificationCenter::defaultCenter().addObserver(
        Window::willCloseNotification, window, nullptr, [&](const Notification& notification) {
            auto closing = std::dynamic_pointer_cast<Window>(notification.object);
            log.push_back(closing && closing->isVisible() ? "notification (visible)" : "notification");
        });

    window->close();
    // The observer is removed here because it captures log by reference, and the default center
    // outlives the test.
    NotificationCenter::defaultCenter().removeObserver(token);

    EXPECT_THAT(log, ElementsAre("did load", "will appear", "did appear", "notification (visible)", "delegate (visible)",
                                 "will disappear (visible)", "did disappear"));
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->isKeyWindow());
    EXPECT_TRUE(desktop->windowServer().windowsOf(::getpid()).empty());
}

TEST_F(WindowTest, ShownWindowIsOnTheWindowServerInDisplaySpace) {
    auto window = std::make_shared<Window>(Rect(100, 200, 300, 400), Window::borderlessStyle);
    window->setTitle("Poll");
    window->setLevel(1000);
    window->orderFront(nullptr);
    EXPECT_FALSE(window->isKeyWindow());
    const auto ours = desktop->windowServer().windowsOf(::getpid());
    ASSERT_EQ(ours.size(), 1u);
    EXPECT_EQ(ours[0].number, window->windowNumber());
    // The server's y axis runs from the top of the 1080-high screen, so y becomes 1080 - (200 +
    // 400) = 480.
    EXPECT_EQ(ours[0].bounds, Rect(100, 1080 - 600, 300, 400));
    EXPECT_EQ(ours[0].layer, 1000);
    EXPECT_EQ(ours[0].name, "Poll");
    // A window that was ordered front is listed by the application even though it never became
    // key.
    EXPECT_THAT(Application::shared()->windows(), ElementsAre(window));

    window->setFrame(Rect(0, 0, 1920, 1080), true);
    EXPECT_EQ(desktop->windowServer().window(window->windowNumber())->bounds, Rect(0, 0, 1920, 1080));
    window->makeKeyAndOrderFront(nullptr);
    EXPECT_TRUE(window->isKeyWindow());
    window->close();
}

TEST_F(WindowTest, ApplicationKeepsVisibleWindowsAliveUntilTheyClose) {
    std::weak_ptr<Window> weak;
    {
        auto window = std::make_shared<Window>(Rect(0, 0, 10, 10), Window::borderlessStyle);
        window->orderFront(nullptr);
        // Once this scope ends, only the application's window list holds the window.
        weak = window;
    }
    auto window = weak.lock();
    ASSERT_TRUE(window);
    window->close();
    // After close, and once the test's last reference is dropped, nothing keeps the window alive.
    window.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(Application::shared()->windows().empty());
}

TEST_F(WindowTest, WindowControllerShowsAndClosesItsWindow) {
    auto window = std::make_shared<Window>(Rect(0, 0, 200, 100), Window::titledStyle);
    auto controller = std::make_shared<WindowController>(window);
    EXPECT_EQ(window->windowController(), controller);
    controller->showWindow(nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isKeyWindow());
    controller->close();
    EXPECT_FALSE(window->isVisible());
    // The window does not keep its controller alive; it reports null once the controller is gone.
    controller.reset();
    EXPECT_EQ(window->windowController(), nullptr);
}

TEST_F(WindowTest, ScreenIsTheOneHoldingTheLargestPart) {
    desktop->windowServer().addScreen({2, Rect(1920, 0, 1280, 1024), 1});
    auto window = std::make_shared<Window>(Rect(1800, 100, 400, 300), Window::borderlessStyle);
    ASSERT_TRUE(window->screen());
    // Of the window's 400-point width from x 1800, 280 lies on the added screen starting at x 1920
    // and only 120 lies left of it, so screen 2 wins.
    EXPECT_EQ(window->screen()->displayID(), 2u);
    window->setFrame(Rect(-5000, -5000, 10, 10), false);
    // A frame that lies off every screen gives no screen.
    EXPECT_EQ(window->screen(), nullptr);
}

} // namespace
} // namespace platform::testing

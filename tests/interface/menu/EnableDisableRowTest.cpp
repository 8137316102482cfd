// The enable/disable row: it shows the controls of the monitor's state after every
// "PresentationHelperActiveHasChanged", its buttons stop and start the monitor through the
// application object, and the pressed button stays disabled until the next notification.
#include "framework/interface/menu/DisableMenuItem.h"

#include "MenuTestFixture.h"
#include "framework/core/notifications/VelmoraNotificationNames.h"
#include "framework/interface/menu/ActiveMenuItemViewController.h"
#include "platform/appkit/Button.h"
#include "platform/appkit/ImageView.h"
#include "platform/appkit/TextField.h"
#include "platform/foundation/NotificationCenter.h"

namespace velmora::testing {
namespace {

// A monitor that announces its starts and stops synchronously, as the real one does.
class AnnouncingMonitor final : public PresentationChangeEventHandlerProtocol,
                                public std::enable_shared_from_this<AnnouncingMonitor> {
public:
    // The row only needs the activity flag and the three state changes; the other members do
    // nothing.
    std::shared_ptr<PresentationChangeEventHandlerDelegate> delegate() const override { return nullptr; }
    void setDelegate(std::weak_ptr<PresentationChangeEventHandlerDelegate>) override {}
    bool isActive() const override { return active; }
    void begin() override { change("begin", true); }
    void stop() override { change("stop", false); }
    void quit() override { change("quit", false); }
    void pause() override {}
    void resume() override {}
    std::shared_ptr<const PresentationSource> presentationSource(const std::string&) const override { return nullptr; }

    // Records the call, sets the flag and then posts with itself as sender; the flag is set first
    // so an observer that reads isActive sees the new state.
    void change(const std::string& call, bool nowActive) {
        calls.push_back(call);
        active = nowActive;
        // shared_from_this works because the factory always creates the monitor with make_shared.
        platform::NotificationCenter::defaultCenter().post(VelmoraNotificationNames::PresentationHelperActiveHasChanged(),
                                                           std::static_pointer_cast<platform::Object>(shared_from_this()));
    }

    bool active = false;
    std::vector<std::string> calls;
};

// Returns the same monitor for every request, so the test's monitor() and the application's
// monitor are one object.
class AnnouncingMonitorFactory final : public PresentationChangeEventHandlerFactoryProtocol {
public:
    std::shared_ptr<PresentationChangeEventHandlerProtocol> presentationChangeEventHandler(PresentationSources) const override {
        return monitor;
    }
    const std::shared_ptr<AnnouncingMonitor> monitor = std::make_shared<AnnouncingMonitor>();
};

// What one control shows.
struct Shown {
    // visible is the negation of the control's isHidden.
    bool visible;
    bool enabled;
    bool operator==(const Shown&) const = default;
};
using RowState = std::array<Shown, 6>;  // in the order of activeOutlets

std::ostream& operator<<(std::ostream& out, const Shown& shown) {
    return out << (shown.visible ? "visible" : "hidden") << (shown.enabled ? "+enabled" : "+disabled");
}

// on is shown and usable, off is hidden but still enabled, and offDisabled is hidden and disabled,
// which is how a pressed button is left.
constexpr Shown on{true, true}, off{false, true}, offDisabled{false, false};

class EnableDisableRow : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        // The fake factory goes into the configuration so that launching makes the application
        // take its monitor from it.
        auto config = std::make_shared<ApplicationConfiguration>(
            nullptr, nullptr, factory, nullptr, nullptr, connectionManager,
            std::make_shared<FakeObserverApplicationManager>(nullptr), logger, errorHandler,
            /*noObserverMode*/ true, /*skipApplicationFolderCheck*/ true, /*noErrorCheckUpdate*/ false);
        VelmoraApp::launch({platform::Application::didFinishLaunchingNotification, nullptr, {}}, config);
        // Whatever launching did to the monitor is forgotten, so each test's call list starts
        // empty.
        factory->monitor->calls.clear();
        item = std::make_shared<DisableMenuItem>(sourceResources());
        row = item->activeMenuItemViewController();
    }

    // Reads each outlet through its weak pointer in activeOutlets order; a released control is
    // reported and leaves its slot at the value-initialised {false, false}.
    RowState state() const {
        RowState shown{};
        const auto& outlets = row->activeOutlets();
        EXPECT_EQ(outlets.size(), 6u);
        for (std::size_t i = 0; i < outlets.size() && i < shown.size(); ++i) {
            auto control = outlets[i].second.lock();
            EXPECT_TRUE(control) << "outlet " << i;
            if (control) shown[i] = {!control->isHidden(), control->isEnabled()};
        }
        return shown;
    }
    AnnouncingMonitor& monitor() const { return *factory->monitor; }

    std::shared_ptr<AnnouncingMonitorFactory> factory = std::make_shared<AnnouncingMonitorFactory>();
    std::shared_ptr<DisableMenuItem> item;
    std::shared_ptr<ActiveMenuItemViewController> row;
};

TEST_F(EnableDisableRow, TheItemHostsTheLoadedRowWithEveryOutletInOrder) {
    // The item has no title, shortcut or action of its own; it only hosts the row's view.
    EXPECT_EQ(item->title(), "");
    EXPECT_EQ(item->keyEquivalent(), "");
    EXPECT_FALSE(item->action());
    ASSERT_TRUE(row->isViewLoaded());
    EXPECT_EQ(item->view(), row->view());
    const auto& outlets = row->activeOutlets();
    ASSERT_EQ(outlets.size(), 6u);
    const std::shared_ptr<platform::Control> expected[] = {row->activeImageView(),   row->enabledTextField(),
                                                           row->disableButton(),     row->inactiveImageView(),
                                                           row->disabledTextField(), row->enableButton()};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_TRUE(expected[i]) << i;
        EXPECT_EQ(outlets[i].second.lock(), expected[i]) << i;
        // first is true for the three controls shown while the monitor is active and false for the
        // three shown while it is not.
        EXPECT_EQ(outlets[i].first, i < 3) << i;
    }
}

// Each call posts right away, so the row is checked straight after it; stopping twice shows the
// row follows the new state whatever it showed before.
TEST_F(EnableDisableRow, ShowsTheControlsOfTheMonitorsNewState) {
    struct Case {
        const char* name;
        void (AnnouncingMonitor::*call)();
        RowState expected;
    };
    const Case cases[] = {
        {"after stop", &AnnouncingMonitor::stop, {off, off, off, on, on, on}},
        {"after begin", &AnnouncingMonitor::begin, {on, on, on, off, off, off}},
        {"after stop again", &AnnouncingMonitor::stop, {off, off, off, on, on, on}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (monitor().*c.call)();
        EXPECT_EQ(state(), c.expected);
    }
}

// Pressing disable makes the application stop the monitor, whose post swaps the row; only the
// pressed button stays disabled.
TEST_F(EnableDisableRow, PressingAButtonSwitchesTheMonitorAndLeavesThatButtonDisabled) {
    monitor().begin();
    ASSERT_TRUE(row->disableButton()->performClick(nullptr));
    // begin came from the test; stop came from the button by way of the application object.
    EXPECT_EQ(monitor().calls, (std::vector<std::string>{"begin", "stop"}));
    // The pressed button belongs to the state that was left: hidden, and disabled until the next
    // notification.
    EXPECT_EQ(state(), (RowState{off, off, offDisabled, on, on, on}));

    ASSERT_TRUE(row->enableButton()->performClick(nullptr));
    EXPECT_EQ(monitor().calls, (std::vector<std::string>{"begin", "stop", "begin"}));
    // The same holds the other way round: enable starts the monitor and is itself left hidden and
    // disabled.
    EXPECT_EQ(state(), (RowState{on, on, on, off, off, offDisabled}));
}

// Only a post whose sender is the monitor updates the row; the button disabled here would be
// enabled again by any update, so it exposes one.
TEST_F(EnableDisableRow, NotificationsWithoutAMonitorChangeNothing) {
    monitor().stop();
    // A disabled control shows whether anything was touched: only a monitor's notification
    // enables it again.
    row->disableButton()->setEnabled(false);
    const auto before = state();
    struct Case {
        const char* name;
        std::shared_ptr<platform::Object> object;
    };
    const Case cases[] = {
        {"no object", nullptr},
        {"another kind of object", std::make_shared<platform::Object>()},
        {"a button", row->enableButton()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::NotificationCenter::defaultCenter().post(VelmoraNotificationNames::PresentationHelperActiveHasChanged(),
                                                           c.object);
        EXPECT_EQ(state(), before);
    }
}

// A button that is neither of the row's two buttons is disabled as a pressed one would be, but no
// monitor call is made and the row keeps its state.
TEST_F(EnableDisableRow, AnUnknownSenderIsOnlyDisabled) {
    monitor().begin();
    const auto before = state();
    auto stranger = std::make_shared<platform::Button>(platform::Rect(), "Disable");
    row->buttonAction(stranger);
    EXPECT_FALSE(stranger->isEnabled());
    EXPECT_EQ(monitor().calls, std::vector<std::string>{"begin"});
    EXPECT_EQ(state(), before);
    // A sender that is no control, or none at all, changes nothing either.
    row->buttonAction(std::make_shared<platform::Object>());
    row->buttonAction(nullptr);
    EXPECT_EQ(monitor().calls, std::vector<std::string>{"begin"});
    EXPECT_EQ(state(), before);
}

// Without the nib the view has no subviews and every outlet is empty; a monitor post must then
// change nothing and raise no failure.
TEST_F(EnableDisableRow, ARowWithoutItsNibFollowsNothingAndFailsNothing) {
    auto bare = std::make_shared<DisableMenuItem>(platform::Bundle::withPath(std::filesystem::temp_directory_path().string()));
    const auto& controller = bare->activeMenuItemViewController();
    ASSERT_TRUE(bare->view());
    EXPECT_TRUE(bare->view()->subviews().empty());
    monitor().stop();
    // Every weak outlet is null, so no control was ever attached.
    for (const auto& [showOnActive, control] : controller->activeOutlets()) EXPECT_FALSE(control.lock());
}

// After the row is released, later posts must not reach it; calls lists only these two because
// SetUp cleared the launch calls.
TEST_F(EnableDisableRow, TheRowStopsListeningWhenItGoes) {
    std::weak_ptr<ActiveMenuItemViewController> weak = row;
    row.reset();
    item.reset();
    // The item holds the row as well, so the row expires only once both references are dropped.
    EXPECT_TRUE(weak.expired());
    monitor().stop();  // must not reach the released row
    monitor().begin();
    EXPECT_EQ(monitor().calls, (std::vector<std::string>{"stop", "begin"}));
}

} // namespace
} // namespace velmora::testing

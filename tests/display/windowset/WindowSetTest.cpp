/*
 * Tests for window sets, full-screen frames, presenter windows built from a storyboard, and the
 * path from the application's slide handler to the poll window manager. WindowSetFactory maps each
 * window classification to a window factory. The tests use recording PlainWindowFactory instances
 * for this, then count both what those factories built and what the window server shows for this
 * process. Most fixtures launch the application first. Each window a test opens is either closed
 * by the code under test or closed explicitly.
 */
#include "framework/core/app/StoryboardSpecifications.h"
#include "framework/core/app/VelmoraPresentationHost.h"
#include "framework/display/manager/PollWindowManager.h"
#include "framework/display/windows/PresenterWindow.h"
#include "framework/display/windowset/FullScreenFrame.h"
#include "framework/display/windowset/PresenterWindowFactory.h"
#include "framework/display/windowset/WindowSet.h"
#include "framework/display/windowset/WindowSetFactory.h"
#include "framework/presentation/parsing/PollSpecifications.h"
#include "framework/presentation/parsing/PresentationSlideSpecifications.h"
#include "framework/presentation/parsing/SpecsParserFactory.h"
#include "platform/appkit/Storyboard.h"
#include "platform/foundation/Bundle.h"
#include "tests/display/DisplayAppFixture.h"
#include "tests/display/PlainWindowFactory.h"

#include <filesystem>

namespace velmora {
namespace {

using testing::PlainWindowFactory;
using testing::StubApplicationWindow;

// The framework resources of this source tree, as a bundle directory.
std::shared_ptr<platform::Bundle> sourceResources() {
    // Four parent_path steps go from this file to windowset, display, tests and then the source
    // root, so the result is <root>/framework/resources.
    const auto root = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
    return platform::Bundle::withPath((root / "framework" / "resources").string());
}

// Specifications for slide 1 of a presentation with no details, with the given notes, shown by
// process 5 and carrying poll id "abc".
PresentationSlideSpecifications specificationsWithNotes(std::string notes) {
    return PresentationSlideSpecifications(
        testing::keynoteId,
        std::make_shared<SlideDetails>(std::make_shared<PresentationDetails>(std::nullopt), 1, std::move(notes),
                                       std::make_shared<SlideSource>(SlideSourceId::pid(5), nullptr)),
        std::make_shared<PollSpecifications>("abc", PollSpecificationsExtensions{}));
}

class WindowSetFactoryTest : public testing::DisplayAppFixture {
protected:
    // Each test of this fixture starts with the application already launched.
    void SetUp() override {
        DisplayAppFixture::SetUp();
        launch();
    }
    // Counts the windows the window server actually lists for this process, as opposed to what the
    // factories report as built.
    std::size_t ourVisibleWindows() const {
        auto desktop = platform::Desktop::current();
        return desktop->windowServer().windowsOf(desktop->ownProcessIdentifier()).size();
    }
    std::shared_ptr<WindowSetProtocol> build(ClassifiedWindows windows) {
        return factory.windowSet(specificationsWithNotes("notes"), DisplaySet(std::move(windows)), {}, {});
    }

    std::shared_ptr<PlainWindowFactory> poll = std::make_shared<PlainWindowFactory>(PlainWindowFactory::Kind::poll);
    std::shared_ptr<PlainWindowFactory> presenter = std::make_shared<PlainWindowFactory>(PlainWindowFactory::Kind::presenter);
    // Presentation views get poll windows and presenter views get presenter windows;
    // nonPresentationView has no factory, so such windows are never used.
    WindowSetFactory factory{{{WindowClassification::presentationView, poll}, {WindowClassification::presenterView, presenter}}};
};

TEST_F(WindowSetFactoryTest, APresenterViewWithoutAPresentationViewBuildsNoWindowAtAll) {
    // With only a presenter view there is no set, the presenter factory is never asked, and
    // nothing is left on screen.
    EXPECT_FALSE(build({{WindowClassification::presenterView, std::make_shared<StubApplicationWindow>(testing::leftScreenBounds)}}));
    EXPECT_TRUE(presenter->built.empty());
    EXPECT_EQ(ourVisibleWindows(), 0u);
}

TEST_F(WindowSetFactoryTest, WindowsThatDoNotEnterTheSetAreClosedAgain) {
    // Two presentation views make the poll factory build two windows, yet only one remains
    // visible, so the other was closed. With no presenter view, the set has no presenter window.
    auto set = build({{WindowClassification::presentationView, std::make_shared<StubApplicationWindow>(testing::rightScreenBounds)},
                      {WindowClassification::presentationView, std::make_shared<StubApplicationWindow>(testing::leftScreenBounds)},
                      {WindowClassification::nonPresentationView, std::make_shared<StubApplicationWindow>(testing::leftScreenBounds)}});
    ASSERT_TRUE(set);
    EXPECT_EQ(poll->built.size(), 2u);
    EXPECT_EQ(ourVisibleWindows(), 1u);
    EXPECT_FALSE(set->presenterWindow());
}

TEST_F(WindowSetFactoryTest, CloseAllClosesThePollWindowFirst) {
    auto set = build(testing::DisplayAppFixture::keynoteWindows());
    ASSERT_TRUE(set && set->presenterWindow());
    std::vector<std::string> closed;
    // Records the type name of each window as it announces it will close. The observer is removed
    // before the check, so later closes are not counted.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        platform::Window::willCloseNotification, nullptr, nullptr,
        [&](const platform::Notification& note) { closed.push_back(platform::typeName(*note.object)); });
    set->closeAll();
    platform::NotificationCenter::defaultCenter().removeObserver(token);
    // The poll window (a VelmoraWindow) must close before the presenter window.
    EXPECT_EQ(closed, (std::vector<std::string>{"VelmoraWindow", "PresenterWindow"}));
}

TEST(FullScreenFrameTest, FrameRuleTable) {
    struct Case {
        platform::Rect screen;
        std::optional<platform::Size> maxSize;
        platform::Rect frame;
    };
    // Without a maximum, the frame is the screen. With one, the screen's origin is kept: at x=1920
    // the frame starts at x=1920. A screen smaller in both directions than the maximum (1000x700
    // against 1280x800) is used as it is.
    const std::vector<Case> cases = {
        {{0, 0, 1920, 1080}, std::nullopt, {0, 0, 1920, 1080}},
        {{1920, 0, 1920, 1080}, platform::Size{1280, 800}, {1920, 0, 1280, 800}},
        {{0, 0, 1280, 800}, platform::Size{1280, 800}, {0, 0, 1280, 800}},
        {{0, 0, 1000, 700}, platform::Size{1280, 800}, {0, 0, 1000, 700}},
        // Wider but lower with a larger area: the window gets the maximum size, higher than the screen.
        {{0, 0, 3000, 600}, platform::Size{1280, 800}, {0, 0, 1280, 800}},
    };
    for (const auto& c : cases) EXPECT_EQ(fullScreenFrame(c.screen, c.maxSize), c.frame);
}

// --- The presenter window from the storyboard -------------------------------------------------

class PresenterWindowFactoryTest : public testing::DisplayAppFixture {
protected:
    void SetUp() override {
        DisplayAppFixture::SetUp();
        launch();
    }
    // The second screen of the fixture's desktop; at() throws if it has fewer than two.
    std::shared_ptr<const Display> rightScreen() const { return ScreenDisplay::screens().at(1); }
};

TEST_F(PresenterWindowFactoryTest, ShowsTheNotesVerbatimOverTheWholeScreenInFrontWithoutBecomingKey) {
    // Borderless and at the screen-saver level, with the "Presenter" storyboard from this tree's
    // resources.
    PresenterWindowFactory factory(platform::Window::borderlessStyle, platform::Window::screenSaverLevelKey, std::nullopt,
                                   StoryboardSpecifications::name(sourceResources(), "Presenter"));
    // Leading spaces, markup and a newline, and then an empty string: both must reach the view
    // controller unchanged.
    for (const std::string notes : {"  Ask the room <vlm>abc</vlm>\nthen wait", ""}) {
        auto window = std::dynamic_pointer_cast<PresenterWindow>(
            factory.window(specificationsWithNotes(notes), *rightScreen(), {}, {}));
        ASSERT_TRUE(window);
        ASSERT_TRUE(window->presenterViewController());
        EXPECT_EQ(window->presenterViewController()->slideNotes(), notes);
        EXPECT_EQ(window->frame(), rightScreen()->frame());
        // The level the screen-saver level key is expected to resolve to.
        EXPECT_EQ(window->level(), 1000);
        EXPECT_EQ(window->styleMask(), platform::Window::borderlessStyle);
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->isKeyWindow());
        ASSERT_TRUE(window->contentView()->layer());
        EXPECT_EQ(window->contentView()->layer()->backgroundColor(), platform::Color::black());
        // Closed at once, so the next round and the next test start with no window of ours on
        // screen.
        window->close();
    }
}

TEST_F(PresenterWindowFactoryTest, AMissingStoryboardIsReportedOnceAndBuildsNoWindow) {
    // Asked twice below, yet the error must be tracked exactly once.
    EXPECT_CALL(*errorHandler, track(::testing::An<const platform::Error&>(), ::testing::_)).Times(1);
    PresenterWindowFactory factory(platform::Window::borderlessStyle, platform::Window::screenSaverLevelKey, std::nullopt,
                                   StoryboardSpecifications::name(sourceResources(), "NoSuchStoryboard"));
    EXPECT_FALSE(factory.window(specificationsWithNotes("x"), *rightScreen(), {}, {}));
    EXPECT_FALSE(factory.window(specificationsWithNotes("x"), *rightScreen(), {}, {}));
}

TEST_F(PresenterWindowFactoryTest, AStoryboardWithoutTheNotesOutletIsReportedOnceAndBuildsNoWindow) {
    EXPECT_CALL(*errorHandler, track(::testing::An<const platform::Error&>(), ::testing::_)).Times(1);
    // A scene with the presenter view controller but no notes outlet in its view.
    auto storyboard = platform::Storyboard::fromJson(R"({"initialController": "w", "scenes": {"w": {
        "class": "WindowController", "window": {"class": "PresenterWindow",
        "contentViewController": {"class": "PresenterViewController", "view": {"class": "View"}}}}}})");
    PresenterWindowFactory factory(platform::Window::borderlessStyle, platform::Window::screenSaverLevelKey, std::nullopt,
                                   StoryboardSpecifications::storyboard(storyboard));
    EXPECT_FALSE(factory.window(specificationsWithNotes("x"), *rightScreen(), {}, {}));
    EXPECT_FALSE(factory.window(specificationsWithNotes("x"), *rightScreen(), {}, {}));
    auto desktop = platform::Desktop::current();
    // No window from the failed builds may be left visible.
    EXPECT_TRUE(desktop->windowServer().windowsOf(desktop->ownProcessIdentifier()).empty());
}

// --- The application object and the monitor's view -------------------------------------------

class ApplicationPollDisplayTest : public testing::DisplayAppFixture {};

TEST_F(ApplicationPollDisplayTest, SlideChangesGoToTheManagerAndTheMonitorsFlagFollowsItsOpenSet) {
    auto poll = std::make_shared<PlainWindowFactory>(PlainWindowFactory::Kind::poll);
    // Only presentation views have a factory here, and the specifications parser is the real one.
    launch(std::make_shared<WindowSetFactory>(WindowSetFactory::WindowFactories{{WindowClassification::presentationView, poll}}),
           std::make_shared<SpecsParserFactory>());
    auto app = std::dynamic_pointer_cast<VelmoraApp>(VelmoraApp::shared());
    ASSERT_TRUE(app);
    VelmoraPresentationHost host;
    auto& monitor = *monitorFactory->monitor;

    // A slide whose notes hold a poll tag opens a window set, and the host reports the set as
    // open.
    app->handler(monitor, std::make_shared<SlideDetails>(std::make_shared<PresentationDetails>(std::nullopt), 2,
                                                         "<vlm>abc</vlm>",
                                                         std::make_shared<SlideSource>(SlideSourceId::pid(5), nullptr)),
                 keynote);
    ASSERT_TRUE(app->pollWindowManager()->currentWindowSet());
    EXPECT_TRUE(host.isPollWindowSetOpen());

    // A null slide closes the set and clears the host's flag.
    app->handler(monitor, nullptr, nullptr);
    EXPECT_FALSE(app->pollWindowManager()->currentWindowSet());
    EXPECT_FALSE(host.isPollWindowSetOpen());
    // rfind with position 0 tests only for a prefix: no log record may begin with "slide change".
    for (const auto& record : logger->records()) EXPECT_EQ(record.message.rfind("slide change", 0), std::string::npos);
}

} // namespace
} // namespace velmora

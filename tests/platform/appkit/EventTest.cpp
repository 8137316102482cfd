/*
 * Tests event dispatch through Application::sendEvent. Local monitors whose mask matches an event
 * run in the order they were added; each passes the event on, or swallows it by returning null,
 * and only a passed event reaches the window's content view. Other tests cover mask matching,
 * removing monitors mid-dispatch, reading characters from key events, UTF-8 decoding of the first
 * scalar, and desktop input that arrives on a later main-queue turn. The fixture shows a
 * borderless key window whose content view records what it receives, and it removes every monitor
 * it added before closing the window.
 */
#include "platform/appkit/Event.h"

#include "AppkitTestEnvironment.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/View.h"
#include "platform/appkit/Window.h"

#include <gmock/gmock.h>

#include <vector>

namespace platform::testing {
namespace {

using ::testing::ElementsAre;

// A content view that records the events its window delivered to it.
class RecordingView : public View {
public:
    using View::View;
    // Stores each event's description, so tests compare deliveries as readable text such as "key
    // down right arrow".
    void mouseDown(const std::shared_ptr<Event>& event) override { received.push_back(event->description()); }
    void rightMouseDown(const std::shared_ptr<Event>& event) override { received.push_back(event->description()); }
    void keyDown(const std::shared_ptr<Event>& event) override { received.push_back(event->description()); }
    void keyUp(const std::shared_ptr<Event>& event) override { received.push_back(event->description()); }
    std::vector<std::string> received;
};

class EventTest : public AppkitTest {
protected:
    void SetUp() override {
        AppkitTest::SetUp();
        // Origin (100, 100) in screen space with size 400 by 300; the click test's arithmetic
        // depends on these numbers.
        window = std::make_shared<Window>(Rect(100, 100, 400, 300), Window::borderlessStyle);
        view = std::make_shared<RecordingView>();
        window->setContentView(view);
        window->makeKeyAndOrderFront(nullptr);
    }
    void TearDown() override {
        // Monitors added through monitor() capture this, so they are removed before the fixture
        // goes away.
        for (auto& token : tokens) Event::removeMonitor(token);
        window->close();
        AppkitTest::TearDown();
    }

    std::shared_ptr<Event> rightArrow() const {
        // The byte string is what CharactersExistForKeyEventsOnly expects to read as
        // Event::rightArrowFunctionKey, and the event names the fixture's window.
        return Event::keyEvent(EventType::keyDown, "\xEF\x9C\x83", 124, 0, window);
    }

    // The handler records its name and returns null to swallow the event or the event itself to
    // pass it on; the token is kept for TearDown.
    std::shared_ptr<EventMonitorToken> monitor(EventMask mask, std::string name, bool swallow) {
        auto token = Event::addLocalMonitor(mask, [this, name, swallow](const std::shared_ptr<Event>& event) {
            seen.push_back(name);
            return swallow ? nullptr : event;
        });
        tokens.push_back(token);
        return token;
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<RecordingView> view;
    std::vector<std::shared_ptr<EventMonitorToken>> tokens;
    std::vector<std::string> seen;
};

// Both monitors match key down and run in the order added, and the view still receives the event
// afterwards.
TEST_F(EventTest, MonitorsRunInOrderBeforeTheWindow) {
    monitor(Event::keyDownMask, "first", false);
    monitor(Event::keyDownMask | Event::leftMouseDownMask, "second", false);
    Application::shared()->sendEvent(rightArrow());
    EXPECT_THAT(seen, ElementsAre("first", "second"));
    EXPECT_THAT(view->received, ElementsAre("key down right arrow"));
}

// The first monitor's null result ends dispatch: the later monitor never runs and the view gets
// nothing.
TEST_F(EventTest, SwallowingMonitorStopsLaterMonitorsAndTheWindow) {
    monitor(Event::keyDownMask, "swallower", true);
    monitor(Event::keyDownMask, "later", false);
    Application::shared()->sendEvent(rightArrow());
    EXPECT_THAT(seen, ElementsAre("swallower"));
    EXPECT_TRUE(view->received.empty());
}

struct MaskCase {
    std::string name;
    EventMask mask;
    EventType type;
    bool seen;
};

// The union of left mouse down, right mouse down and key down, without key up.
constexpr EventMask clicksAndKeys = Event::leftMouseDownMask | Event::rightMouseDownMask | Event::keyDownMask;

class EventMaskTest : public EventTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(EventMaskTest, MonitorSeesOnlyItsTypes) {
    monitor(GetParam().mask, "monitor", true);
    const auto type = GetParam().type;
    // Key types get a key event with text "a"; the other types get a mouse event at (10, 10) in
    // the window.
    auto event = (type == EventType::keyDown || type == EventType::keyUp)
                     ? Event::keyEvent(type, "a", 0, 0, window)
                     : Event::mouseEvent(type, Point{10, 10}, 0, window);
    Application::shared()->sendEvent(event);
    EXPECT_EQ(!seen.empty(), GetParam().seen);
    // The monitor swallows, so the view receives the event exactly when the monitor did not see
    // it.
    EXPECT_EQ(view->received.empty(), GetParam().seen);  // swallowed exactly when seen
}

// For example, clicksAndKeys with keyUp: key up lies outside the union, so the monitor stays
// silent and the view gets the event.
INSTANTIATE_TEST_SUITE_P(
    Masks, EventMaskTest,
    ::testing::Values(MaskCase{"clicksAndKeysSeeLeftClick", clicksAndKeys, EventType::leftMouseDown, true},
                      MaskCase{"clicksAndKeysSeeRightClick", clicksAndKeys, EventType::rightMouseDown, true},
                      MaskCase{"clicksAndKeysSeeKeyDown", clicksAndKeys, EventType::keyDown, true},
                      MaskCase{"clicksAndKeysMissKeyUp", clicksAndKeys, EventType::keyUp, false},
                      MaskCase{"keysMissClicks", Event::keyDownMask, EventType::leftMouseDown, false},
                      MaskCase{"keyUpSeesKeyUp", Event::maskFor(EventType::keyUp), EventType::keyUp, true}),
    [](const auto& testCase) { return testCase.param.name; });

// The first monitor removes the second during the first dispatch, and the second does not run even
// in that same pass. After the first is also removed, the next event reaches the view with no
// monitors, so the view counts two events.
TEST_F(EventTest, RemovedMonitorIsNotCalledEvenWhenRemovedByAnEarlierOne) {
    std::shared_ptr<EventMonitorToken> second;
    auto first = Event::addLocalMonitor(Event::keyDownMask, [&](const std::shared_ptr<Event>& event) {
        seen.push_back("first");
        Event::removeMonitor(second);
        return event;
    });
    tokens.push_back(first);
    second = monitor(Event::keyDownMask, "second", false);
    Application::shared()->sendEvent(rightArrow());
    Event::removeMonitor(first);
    Event::removeMonitor(first);  // twice is harmless
    Application::shared()->sendEvent(rightArrow());
    EXPECT_THAT(seen, ElementsAre("first"));
    EXPECT_EQ(view->received.size(), 2u);
}

TEST_F(EventTest, EmptyMaskOrHandlerInstallsNothing) {
    // A zero mask or a null handler yields a null token, and removing a null token is accepted.
    EXPECT_EQ(Event::addLocalMonitor(0, [](const std::shared_ptr<Event>& e) { return e; }), nullptr);
    EXPECT_EQ(Event::addLocalMonitor(Event::keyDownMask, nullptr), nullptr);
    Event::removeMonitor(nullptr);
}

TEST_F(EventTest, CharactersExistForKeyEventsOnly) {
    // Only key events carry characters: a mouse event has none, and an empty key string has no
    // first character.
    const auto key = rightArrow();
    ASSERT_TRUE(key->charactersIgnoringModifiers());
    EXPECT_EQ(key->firstCharacterIgnoringModifiers(), Event::rightArrowFunctionKey);
    const auto click = Event::mouseEvent(EventType::leftMouseDown, Point{1, 2});
    EXPECT_FALSE(click->charactersIgnoringModifiers());
    EXPECT_FALSE(click->firstCharacterIgnoringModifiers());
    EXPECT_FALSE(Event::keyEvent(EventType::keyDown, "", 0)->firstCharacterIgnoringModifiers());
}

TEST(FirstUnicodeScalarTest, DecodesUtf8AndRejectsMalformedText) {
    // Valid input decodes to the scalar shown, and text after the first scalar is ignored; empty
    // or malformed input gives no value.
    EXPECT_EQ(firstUnicodeScalar("\x1B"), char32_t(0x1B));
    EXPECT_EQ(firstUnicodeScalar("\xEF\x9C\xAD rest"), char32_t(0xF72D));
    EXPECT_EQ(firstUnicodeScalar("\xC3\xA9"), char32_t(0xE9));
    EXPECT_EQ(firstUnicodeScalar("\xF0\x9F\x98\x80"), char32_t(0x1F600));
    EXPECT_FALSE(firstUnicodeScalar(""));
    EXPECT_FALSE(firstUnicodeScalar("\xEF\x9C"));      // cut short
    EXPECT_FALSE(firstUnicodeScalar("\xC0\x80"));      // overlong
    EXPECT_FALSE(firstUnicodeScalar("\xED\xA0\x80"));  // surrogate
    EXPECT_FALSE(firstUnicodeScalar("\x80"));
}

TEST_F(EventTest, DesktopKeysArriveOnALaterMainQueueTurnForTheKeyWindow) {
    std::vector<std::shared_ptr<Event>> events;
    tokens.push_back(Event::addLocalMonitor(Event::keyDownMask, [&](const std::shared_ptr<Event>& event) {
        events.push_back(event);
        return event;
    }));
    // connect links the application to the desktop, and activate makes it the active one. The key
    // press is only queued, so the monitor sees nothing until the main queue is drained.
    Application::shared()->connect();
    Application::shared()->activate(true);
    ASSERT_TRUE(desktop->pressKey("shift+right"));
    EXPECT_TRUE(events.empty());
    dispatch::runUntilIdle();
    // The monitor matches key down only, so it sees one event, while the view receives both key
    // down and key up.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->firstCharacterIgnoringModifiers(), Event::rightArrowFunctionKey);
    // The shift modifier from "shift+right" carries over into the event's flags.
    EXPECT_NE(events[0]->modifierFlags() & Event::shiftModifier, 0u);
    EXPECT_EQ(events[0]->window(), window);
    EXPECT_THAT(view->received, ElementsAre("key down right arrow", "key up right arrow"));
}

TEST_F(EventTest, DesktopClicksReachTheViewUnderThem) {
    // A subview covering the content view's lower-left 100 by 100 points.
    auto front = std::make_shared<RecordingView>(Rect(0, 0, 100, 100));
    view->addSubview(front);
    Application::shared()->connect();
    // The window's bottom-left corner is (100, 100) in screen space: display y = 1080 - 100 = 980.
    ASSERT_TRUE(desktop->click(Point{150, 950}));
    ASSERT_TRUE(desktop->click(Point{400, 850}, InputEvent::Type::rightMouseDown));
    dispatch::runUntilIdle();
    // For the left click at (150, 950), x is 150 − 100 = 50 and y is 980 − 950 = 30, which lies
    // inside front. For the right click at (400, 850), x is 300 and y is 980 − 850 = 130, above
    // front's 100-point height, so the content view gets it.
    EXPECT_THAT(front->received, ElementsAre("left mouse down at (50, 30)"));
    EXPECT_THAT(view->received, ElementsAre("right mouse down at (300, 130)"));
}

} // namespace
} // namespace platform::testing

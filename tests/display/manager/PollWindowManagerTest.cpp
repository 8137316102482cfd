/*
 * Drives PollWindowManager through slide updates and input, then checks the window sets it opens,
 * the commands it hands to the stub presentation source, and what it logs. The first fixture
 * builds bare windows from PlainWindowFactory and counts this process's windows on the window
 * server. The second builds storyboard poll windows whose pages come from an in-memory loader, so
 * loading, failing and script hooks can be driven. While a set is open, input turned into an
 * action closes the set on a later dispatch turn. A table at the end pins the event-to-action
 * mapping on its own.
 */
#include "framework/display/manager/PollWindowManager.h"
#include "framework/display/web/JavaScriptEvaluator.h"
#include "framework/display/web/WebViewController.h"
#include "framework/display/windows/PresenterWindow.h"
#include "framework/display/windows/VelmoraWindow.h"
#include "framework/display/windowset/WindowSetFactory.h"
#include "framework/presentation/extensions/JavaScriptExtensionParser.h"
#include "framework/presentation/extensions/ManualTriggerExtensionParser.h"
#include "framework/presentation/parsing/PollSpecifications.h"
#include "framework/presentation/parsing/PollSpecificationsParser.h"
#include "framework/presentation/parsing/PresentationSlideSpecificationsParser.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/Event.h"
#include "platform/appkit/Screen.h"
#include "platform/foundation/UrlComponents.h"
#include "platform/network/UrlErrorCode.h"
#include "platform/webkit/JavaScriptContext.h"
#include "tests/display/DisplayAppFixture.h"
#include "tests/display/PlainWindowFactory.h"
#include "tests/display/StoryboardPollWindow.h"

namespace velmora {
namespace {

using platform::Event;
using platform::EventType;
using testing::PlainWindowFactory;
using testing::StubPresentationSource;

// Every slide belongs to a presentation without details and to a source with the given process id.
// The notes alone decide whether it carries a poll.
std::shared_ptr<const SlideDetailsProtocol> slide(std::int64_t number, std::string notes, std::int32_t pid = 77) {
    return std::make_shared<SlideDetails>(std::make_shared<PresentationDetails>(std::nullopt), number, std::move(notes),
                                          std::make_shared<SlideSource>(SlideSourceId::pid(pid), nullptr));
}

// The key code is left 0; these events are told apart by their characters, modifier flags and
// type.
std::shared_ptr<Event> key(const std::string& utf8, platform::EventModifierFlags flags = 0,
                           EventType type = EventType::keyDown) {
    return Event::keyEvent(type, utf8, 0, flags);
}
const std::string rightArrow = "\xEF\x9C\x83";  // U+F703
const std::string leftArrow = "\xEF\x9C\x82";   // U+F702
const std::string pageUp = "\xEF\x9C\xAC";      // U+F72C
const std::string pageDown = "\xEF\x9C\xAD";    // U+F72D

// An extension that takes every left click.
class TakesLeftClicks final : public PollSpecificationsExtensionProtocol {
public:
    // Counts every offer, so tests can tell whether the page's extensions were asked at all. It
    // claims only left mouse-down events.
    bool specifications(const PollSpecificationsProtocol&, const Event& event, const platform::Object*) const override {
        ++offered;
        return event.type() == EventType::leftMouseDown;
    }
    platform::UrlComponents modifyingUrlComponents(platform::UrlComponents components) const override {
        return components;
    }
    mutable int offered = 0;
};

class TakesLeftClicksParser final : public PollSpecificationsExtensionParserProtocol {
public:
    std::optional<PollSpecificationsExtensions> parseExtension(const std::string& notes) const override {
        // Only notes containing <take> get the extension. Every parse returns the same instance,
        // so offered adds up across all the window sets of one test.
        if (notes.find("<take>") == std::string::npos) return std::nullopt;
        return PollSpecificationsExtensions{extension};
    }
    std::shared_ptr<TakesLeftClicks> extension = std::make_shared<TakesLeftClicks>();
};

class PollWindowManagerTest : public testing::DisplayAppFixture {
protected:
    // launch() runs before the manager is made. The manager gets a specifications parser carrying
    // the click-taking extension parser, and a window set factory with one plain factory for the
    // slides' view and one for the presenter view.
    void SetUp() override {
        DisplayAppFixture::SetUp();
        launch();
        manager = PollWindowManager::make(
            std::make_shared<PresentationSlideSpecificationsParser>(std::make_shared<PollSpecificationsParser>(
                PollSpecificationsExtensionParsers{extensionParser})),
            std::make_shared<WindowSetFactory>(WindowSetFactory::WindowFactories{
                {WindowClassification::presentationView, pollFactory},
                {WindowClassification::presenterView, presenterFactory}}));
    }

    std::shared_ptr<VelmoraWindow> pollWindow() const {
        auto set = manager->currentWindowSet();
        // Null when no set is open, or when its poll window is not a VelmoraWindow.
        return set ? std::dynamic_pointer_cast<VelmoraWindow>(set->velmoraWindow()) : nullptr;
    }
    std::size_t ourVisibleWindows() const {
        auto desktop = platform::Desktop::current();
        // Counts every window of this process that the window server lists, so a window left
        // behind by any set shows up here.
        return desktop->windowServer().windowsOf(desktop->ownProcessIdentifier()).size();
    }
    // Only the lines logged under the PollWindowManager category.
    std::vector<std::string> managerLog() const { return logMessages("PollWindowManager"); }

    std::shared_ptr<TakesLeftClicksParser> extensionParser = std::make_shared<TakesLeftClicksParser>();
    // The fixture keeps both factories so tests can read visibleWhenBuilt and built after the
    // manager has used them.
    std::shared_ptr<PlainWindowFactory> pollFactory = std::make_shared<PlainWindowFactory>(PlainWindowFactory::Kind::poll);
    std::shared_ptr<PlainWindowFactory> presenterFactory =
        std::make_shared<PlainWindowFactory>(PlainWindowFactory::Kind::presenter);
    std::shared_ptr<PollWindowManager> manager;
};

// --- A: slide changes -------------------------------------------------------------------------

TEST_F(PollWindowManagerTest, PollSlideOpensThePollWindowOverTheSlidesAndThePresenterWindowOverThePresenterView) {
    // Notes with <vlm>...</vlm> carry a poll, so each factory is asked for one window.
    manager->update(slide(3, "<vlm>abc</vlm>"), keynote);

    auto set = manager->currentWindowSet();
    ASSERT_TRUE(set);
    ASSERT_TRUE(set->presenterWindow());
    EXPECT_TRUE(manager->isWindowSetOpen());
    auto poll = pollWindow();
    auto presenter = std::dynamic_pointer_cast<PresenterWindow>(set->presenterWindow());
    ASSERT_TRUE(poll && presenter);
    EXPECT_TRUE(poll->isVisible() && presenter->isVisible());
    // Screen space: the right screen starts at x 1920.
    EXPECT_EQ(poll->frame(), platform::Rect(1920, 0, 1920, 1080));
    EXPECT_EQ(presenter->frame(), platform::Rect(0, 0, 1920, 1080));
    // The level read back from the screen-saver key that PlainWindowFactory sets.
    EXPECT_EQ(poll->level(), 1000);
    EXPECT_EQ(poll->screenDisplay()->displayId(), 2u);
    // The manager is the poll window's delegate, which is how closes of the set's windows reach
    // it.
    EXPECT_EQ(poll->delegate().get(), static_cast<platform::WindowDelegate*>(manager.get()));
    ASSERT_TRUE(manager->lastPresentationSlideSpecifications());
    EXPECT_EQ(manager->lastPresentationSlideSpecifications()->presenterId(), testing::keynoteId);
    ASSERT_EQ(managerLog().size(), 1u);
    // rfind at position 0 checks that the single log line starts with this prefix.
    EXPECT_EQ(managerLog()[0].rfind("loading window with ", 0), 0u);
}

TEST_F(PollWindowManagerTest, SlideWithoutPollClosesBothWindowsWithoutACommand) {
    manager->update(slide(3, "<vlm>abc</vlm>"), keynote);
    manager->update(slide(4, "no poll here"), keynote);

    EXPECT_FALSE(manager->currentWindowSet());
    EXPECT_FALSE(manager->isWindowSetOpen());
    EXPECT_EQ(ourVisibleWindows(), 0u);
    // A slide change closes the set quietly: no command goes to the source.
    EXPECT_TRUE(keynote->commands.empty());
    EXPECT_EQ(keynote->activations, 1) << "the focus goes back to the show";
    const auto log = managerLog();
    // Skips the first entry, the loading line written when the set opened.
    const std::vector<std::string> tail(log.begin() + 1, log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"closing windows", "destroying window", "destroying window"}));
}

TEST_F(PollWindowManagerTest, NoSlideOrNoPollWhileNothingIsOpenDoesNothing) {
    manager->update(nullptr, keynote);
    manager->update(slide(1, "plain"), keynote);
    manager->update(slide(1, "<vlm>abc</vlm>"), nullptr);
    EXPECT_FALSE(manager->currentWindowSet());
    EXPECT_TRUE(managerLog().empty());
    EXPECT_EQ(ourVisibleWindows(), 0u);
}

TEST_F(PollWindowManagerTest, NewPollSlideClosesTheOldSetBeforeAnyWindowOfTheNewOneIsBuilt) {
    manager->update(slide(3, "<vlm>abc</vlm>"), keynote);
    auto first = manager->currentWindowSet();
    manager->update(slide(5, "<vlm>def</vlm>"), keynote);

    auto second = manager->currentWindowSet();
    ASSERT_TRUE(second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(ourVisibleWindows(), 2u);
    // Presenter view first in the classification, so the order of building is presenter, poll.
    EXPECT_EQ(presenterFactory->visibleWhenBuilt, (std::vector<std::size_t>{0, 0}));
    EXPECT_EQ(pollFactory->visibleWhenBuilt, (std::vector<std::size_t>{1, 1}));
    EXPECT_TRUE(keynote->commands.empty());
    EXPECT_EQ(keynote->activations, 0) << "the new set keeps the focus";
}

TEST_F(PollWindowManagerTest, PollSlideWithoutClassifiedWindowsOpensNothingButKeepsTheSpecifications) {
    // The source reports no windows, so nothing can be classified and no set opens. The parsed
    // specifications still stay on the manager.
    keynote->setWindows({});
    manager->update(slide(3, "<vlm>abc</vlm>"), keynote);
    EXPECT_FALSE(manager->currentWindowSet());
    EXPECT_FALSE(manager->isWindowSetOpen());
    EXPECT_TRUE(manager->lastPresentationSlideSpecifications());
    EXPECT_EQ(ourVisibleWindows(), 0u);
}

TEST_F(PollWindowManagerTest, PowerPointGetsThePollWindowOnly) {
    // The set for this source has no presenter window, so only one window of ours is visible.
    manager->update(slide(2, "<vlm>abc</vlm>"), powerPoint);
    auto set = manager->currentWindowSet();
    ASSERT_TRUE(set);
    EXPECT_FALSE(set->presenterWindow());
    EXPECT_EQ(ourVisibleWindows(), 1u);
}

// --- B to D: input, close requests, will-close ------------------------------------------------

TEST_F(PollWindowManagerTest, RightArrowClosesTheSetOnALaterTurnAndHandsNextToTheSource) {
    manager->update(slide(3, "<vlm>abc</vlm>"), keynote);
    auto poll = pollWindow();

    // responds answers true at once, but the close and the command wait for the dispatch queue.
    EXPECT_TRUE(poll->responds(key(rightArrow)));
    // Still open while the event is handled.
    EXPECT_TRUE(manager->currentWindowSet());
    EXPECT_EQ(poll->lastPresentationAction(), PresentationAction::next);

    platform::dispatch::runUntilIdle();
    EXPECT_FALSE(manager->currentWindowSet());
    EXPECT_EQ(ourVisibleWindows(), 0u);
    // Each command pairs the slide number with the action.
    EXPECT_EQ(keynote->commands, (std::vector<StubPresentationSource::Command>{{3, PresentationAction::next}}));
    // Unlike a close by other means, handing an action over clears the stored specifications.
    EXPECT_FALSE(manager->lastPresentationSlideSpecifications());
}

TEST_F(PollWindowManagerTest, InputWhileTheSetIsClosingReachesTheShowInOrderWithoutTheExtensions) {
    manager->update(slide(3, "<vlm>abc</vlm> <take>"), keynote);
    auto poll = pollWindow();
    EXPECT_TRUE(poll->responds(key(rightArrow)));
    // Only this first key was offered to the extension; from here on the set counts as closing.
    EXPECT_EQ(extensionParser->extension->offered, 1);
    // The set is closing: the click is not the page's any more, and the keys queue up behind it.
    EXPECT_TRUE(poll->responds(Event::mouseEvent(EventType::leftMouseDown, {5, 5})));
    EXPECT_TRUE(poll->responds(key(leftArrow)));
    EXPECT_TRUE(poll->responds(key("\x1B")));
    EXPECT_EQ(extensionParser->extension->offered, 1);
    // lastPresentationAction holds the action of the last input, the Escape's exit.
    EXPECT_EQ(poll->lastPresentationAction(), PresentationAction::exit);

    platform::dispatch::runUntilIdle();
    EXPECT_FALSE(manager->currentWindowSet());
    // Four commands arrive in input order: the arrow, the left click as next, the left arrow, and
    // the Escape.
    EXPECT_EQ(keynote->commands, (std::vector<StubPresentationSource::Command>{{3, PresentationAction::next},
                                                                              {3, PresentationAction::next},
                                                                              {3, PresentationAction::previous},
                                                                              {3, PresentationAction::exit}}));
    EXPECT_EQ(keynote->activations, 1) << "one hand-over with every command";
}

TEST_F(PollWindowManagerTest, EscapeIsNeverOfferedToThePageExtensions) {
    manager->update(slide(3, "<vlm>abc</vlm> <take>"), keynote);
    // Shift does not stop Escape from reaching the show, and the extension is not asked about it.
    EXPECT_TRUE(pollWindow()->responds(key("\x1B", Event::shiftModifier)));
    EXPECT_EQ(extensionParser->extension->offered, 0);
    platform::dispatch::runUntilIdle();
    EXPECT_EQ(keynote->commands, (std::vector<StubPresentationSource::Command>{{3, PresentationAction::exit}}));
}

TEST_F(PollWindowManagerTest, ACloseRequestThatOutlivedItsSetClosesNothing) {
    manager->update(slide(3, "<vlm>abc</vlm>"), keynote);
    auto oldPoll = pollWindow();
    // Queues a close request that belongs to the set open now.
    EXPECT_TRUE(oldPoll->responds(key(rightArrow)));
    // The presenter moved on by other means before the request ran.
    manager->update(slide(7, "<vlm>def</vlm>"), keynote);
    auto current = manager->currentWindowSet();
    ASSERT_TRUE(current);

    platform::dispatch::runUntilIdle();
    // The queued request belonged to the first set, so the second set and its two windows stay.
    EXPECT_EQ(manager->currentWindowSet(), current);
    EXPECT_EQ(ourVisibleWindows(), 2u);
}

TEST_F(PollWindowManagerTest, AWindowOutsideTheOpenSetClosingLeavesTheSetOpen) {
    manager->update(slide(3, "<vlm>abc</vlm>"), keynote);
    // This window has the manager as its delegate but belongs to no set, so its closing must not
    // touch the open set.
    auto stray = std::make_shared<VelmoraWindow>(platform::Rect(0, 0, 10, 10), platform::Window::borderlessStyle);
    stray->setDelegate(manager);
    stray->orderFront(nullptr);
    stray->close();
    EXPECT_TRUE(manager->currentWindowSet());
    EXPECT_TRUE(manager->isWindowSetOpen());
}

TEST_F(PollWindowManagerTest, AWindowOfTheSetClosedByOtherMeansTakesTheRestOfTheSetWithItAndSendsNothing) {
    // The fixture's source keeps its command and activation counts across both passes.
    for (const bool closePresenter : {false, true}) {
        SCOPED_TRACE(closePresenter ? "presenter window closed" : "poll window closed");
        manager->update(slide(3, "<vlm>abc</vlm>"), keynote);
        auto set = manager->currentWindowSet();
        ASSERT_TRUE(set && set->presenterWindow());
        const auto logBefore = managerLog().size();

        if (closePresenter) set->presenterWindow()->close();
        else set->velmoraWindow()->close();

        EXPECT_FALSE(manager->currentWindowSet());
        EXPECT_FALSE(manager->isWindowSetOpen());
        // Nothing of ours stays on screen: no poll window taking input, no notes at level 1000.
        EXPECT_EQ(ourVisibleWindows(), 0u);
        EXPECT_TRUE(keynote->commands.empty());
        // The show gets the focus back, or every later key would go to this application.
        EXPECT_EQ(keynote->activations, closePresenter ? 2 : 1);
        // A close by other means keeps the parsed specifications.
        EXPECT_TRUE(manager->lastPresentationSlideSpecifications());
        const auto log = managerLog();
        // Only the entries logged since this pass began: two window destructions and no "closing
        // windows" line.
        EXPECT_EQ(std::vector<std::string>(log.begin() + static_cast<std::ptrdiff_t>(logBefore), log.end()),
                  (std::vector<std::string>{"destroying window", "destroying window"}));
    }
}

TEST_F(PollWindowManagerTest, AStrayCloseAfterAnActionStillSendsItAndGivesTheFocusBackOnce) {
    for (const bool closePresenter : {false, true}) {
        SCOPED_TRACE(closePresenter ? "presenter window closed" : "poll window closed");
        // Unlike the test above, counts reset on each pass, so each pass must show exactly one
        // command and one activation.
        keynote->commands.clear();
        keynote->activations = 0;
        manager->update(slide(3, "<vlm>abc</vlm>"), keynote);
        auto set = manager->currentWindowSet();
        EXPECT_TRUE(pollWindow()->responds(key(rightArrow)));
        // The window server closes a window before the close request has run.
        if (closePresenter) set->presenterWindow()->close();
        else set->velmoraWindow()->close();
        // The queued close request still runs and sends next, even though the set was already
        // closed by the stray close.
        platform::dispatch::runUntilIdle();
        EXPECT_FALSE(manager->currentWindowSet());
        EXPECT_EQ(keynote->commands, (std::vector<StubPresentationSource::Command>{{3, PresentationAction::next}}));
        EXPECT_EQ(keynote->activations, 1);
    }
}

TEST_F(PollWindowManagerTest, AWindowOutsideTheOpenSetTakesNoInputAndRunsNoHook) {
    manager->update(slide(3, "<vlm>abc</vlm> <take>"), keynote);
    auto oldPoll = pollWindow();
    manager->update(slide(5, "<vlm>def</vlm> <take>"), keynote);
    // Offers counted so far by both sets, so the old window's key can be shown to add none.
    const int offered = extensionParser->extension->offered;

    // The replaced set's window refuses the key and records no action.
    EXPECT_FALSE(oldPoll->responds(key(rightArrow)));
    EXPECT_FALSE(oldPoll->lastPresentationAction());
    EXPECT_EQ(extensionParser->extension->offered, offered);
    // The open set's window still turns it into an action.
    EXPECT_TRUE(pollWindow()->responds(key(rightArrow)));
    platform::dispatch::runUntilIdle();
    EXPECT_EQ(keynote->commands, (std::vector<StubPresentationSource::Command>{{5, PresentationAction::next}}));
}

TEST_F(PollWindowManagerTest, ATakenClickIsNoActionAndTheWindowsStay) {
    manager->update(slide(3, "<vlm>abc</vlm> <take>"), keynote);
    auto poll = pollWindow();
    // The extension claims the left click, so the window does not respond, no action is recorded,
    // and the set stays after the queue runs.
    EXPECT_FALSE(poll->responds(Event::mouseEvent(EventType::leftMouseDown, {5, 5})));
    EXPECT_FALSE(poll->lastPresentationAction());
    platform::dispatch::runUntilIdle();
    EXPECT_TRUE(manager->currentWindowSet());
    // A right click is offered to the extension too, which lets it through.
    EXPECT_TRUE(poll->responds(Event::mouseEvent(EventType::rightMouseDown, {5, 5})));
    EXPECT_EQ(extensionParser->extension->offered, 2);
}

TEST_F(PollWindowManagerTest, APollWindowWhoseDelegateIsGoneTakesNoEvent) {
    manager->update(slide(3, "<vlm>abc</vlm>"), keynote);
    auto poll = pollWindow();
    // An empty weak pointer plays the part of a delegate that has gone.
    poll->setPresentationActionDelegate({});
    EXPECT_FALSE(poll->responds(key(rightArrow)));
    EXPECT_FALSE(poll->lastPresentationAction());
    EXPECT_FALSE(poll->hasTitleBar());
}

// --- Poll windows with their pages and event monitors ------------------------------------------

class PollWindowManagerPageTest : public testing::DisplayAppFixture {
protected:
    // Tests may replace pages, so each manager is built by makeManager over the loader it should
    // read from.
    void SetUp() override {
        DisplayAppFixture::SetUp();
        launch();
        // Without a slides service setting every poll window loads this page.
        pages->addPage("https://slides.example/none", "<html><body>poll</body></html>");
        manager = makeManager(pages);
    }
    // The same parser chain as the first fixture, but the slides' view gets storyboard poll
    // windows over loader and the presenter view a plain window.
    std::shared_ptr<PollWindowManager> makeManager(const std::shared_ptr<platform::InMemoryPageLoader>& loader) const {
        return PollWindowManager::make(
            std::make_shared<PresentationSlideSpecificationsParser>(std::make_shared<PollSpecificationsParser>(
                PollSpecificationsExtensionParsers{extensionParser})),
            std::make_shared<WindowSetFactory>(WindowSetFactory::WindowFactories{
                {WindowClassification::presentationView, std::make_shared<testing::StoryboardPollWindowFactory>(loader)},
                {WindowClassification::presenterView,
                 std::make_shared<PlainWindowFactory>(PlainWindowFactory::Kind::presenter)}}));
    }
    void pressRightArrow() {
        // Sends the key through the application object, with key code 124, instead of calling the
        // local monitors directly.
        platform::Application::shared()->sendEvent(Event::keyEvent(EventType::keyDown, rightArrow, 124, 0, nullptr));
    }
    // Sends the event as the application receives it; true when a monitor swallowed it.
    static bool swallowed(const std::shared_ptr<Event>& event) { return platform::Event::runLocalMonitors(event) == nullptr; }
    std::shared_ptr<WebViewController> controller() const {
        auto set = manager->currentWindowSet();
        // Any link may be null, and a missing link anywhere gives a null controller.
        auto window = set ? set->velmoraWindow() : nullptr;
        auto web = window ? window->webViewController() : nullptr;
        return std::dynamic_pointer_cast<WebViewController>(web);
    }

    static inline const std::string pollUrl = "https://slides.example/none";
    std::shared_ptr<TakesLeftClicksParser> extensionParser = std::make_shared<TakesLeftClicksParser>();
    std::shared_ptr<platform::InMemoryPageLoader> pages = std::make_shared<platform::InMemoryPageLoader>();
    std::shared_ptr<PollWindowManager> manager;
};

// Until the poll page is shown (still loading, or failed) input acts as on a page without hooks:
// the page's extension is not asked, and the keys and clicks drive the show.
TEST_F(PollWindowManagerPageTest, LoadingOrFailedPageActsAsAPageWithoutHooks) {
    struct Case {
        const char* name;
        bool fails;  // else the page is held: it never arrives
        std::shared_ptr<Event> event;
        PresentationAction action;
    };
    // Two loading cases, where the page is held, and three failing ones, where the host cannot be
    // found.
    const Case cases[] = {
        {"loading, left click", false, Event::mouseEvent(EventType::leftMouseDown, {5, 5}), PresentationAction::next},
        {"loading, escape", false, Event::keyEvent(EventType::keyDown, "\x1B", 53, 0), PresentationAction::exit},
        {"failed, right arrow", true, Event::keyEvent(EventType::keyDown, rightArrow, 124, 0), PresentationAction::next},
        {"failed, left arrow", true, Event::keyEvent(EventType::keyDown, leftArrow, 123, 0), PresentationAction::previous},
        {"failed, escape", true, Event::keyEvent(EventType::keyDown, "\x1B", 53, 0), PresentationAction::exit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh loader and manager per case, so no page state carries over between cases.
        pages = std::make_shared<platform::InMemoryPageLoader>();
        manager = makeManager(pages);
        if (c.fails) pages->addFailure(pollUrl, platform::UrlErrorCode::cannotFindHost);
        else {
            pages->addPage(pollUrl, "<html><body>poll</body></html>");
            pages->hold(pollUrl);
        }
        keynote->commands.clear();
        manager->update(slide(3, "<vlm>abc</vlm> <take>"), keynote);
        // Lets the load start. A held page never arrives and a failing one ends in failure, so in
        // neither case is the poll page shown.
        platform::dispatch::runUntilIdle();
        ASSERT_TRUE(controller());
        EXPECT_FALSE(controller()->isPollPageShown());

        // A monitor swallows the event even though the poll page is not shown.
        EXPECT_TRUE(swallowed(c.event));
        // The placeholder page stays on screen while the set closes.
        EXPECT_FALSE(controller()->loadingWebView()->isHidden());
        platform::dispatch::runUntilIdle();
        // The notes carry <take>, yet the extension is never asked while the page is not shown.
        EXPECT_EQ(extensionParser->extension->offered, 0);
        EXPECT_FALSE(manager->currentWindowSet());
        EXPECT_EQ(keynote->commands, (std::vector<StubPresentationSource::Command>{{3, c.action}}));
        // Releases the held page and drains the queue, so its load finishes before the next case
        // replaces the loader and the manager.
        if (!c.fails) pages->release(pollUrl);
        platform::dispatch::runUntilIdle();
    }
}

// Script time runs on a clock that moves on at every reading, so a looping hook uses up its time
// after a fixed number of the engine's checks, whatever the machine's speed.
double steppingClock() {
    // Each reading moves time on by 0.005 seconds, so a hook looping on this clock sees 200
    // readings per second of script time.
    static double now = 0;  // main thread only
    return now += 0.005;
}

// Pages whose hooks loop: the first event's hooks use up what an event may spend, and from then on
// the page's hooks are left out, so a burst of input (three arrows and Escape, queued behind each
// other) costs about one allowance of script time in all and every key reaches the show in order.
TEST_F(PollWindowManagerPageTest, HooksThatLoopHoldABurstOfInputUpForOneAllowanceInAll) {
    struct ClockScope {
        // Installed for the whole test and removed by the destructor, even when an ASSERT returns
        // early.
        ClockScope() { platform::JavaScriptContext::setClock(&steppingClock); }
        ~ClockScope() { platform::JavaScriptContext::setClock(nullptr); }
    } clock;
    struct Case {
        const char* name;
        std::string hooks;
        bool manualTrigger;
    };
    // In the first case only get_manual_trigger loops. In the second, both manual trigger hooks
    // loop and the manual trigger parser is added as well.
    const Case cases[] = {
        {"trigger name loops", "function has_manual_poll_results_trigger_been_invoked() { return false; }"
                               "function get_manual_trigger() { while (true) {} }", false},
        {"every hook loops, manual trigger", "function has_manual_poll_results_trigger_been_invoked() { while (true) {} }"
                                             "function manual_poll_results_trigger() { while (true) {} }", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pages = std::make_shared<platform::InMemoryPageLoader>();
        pages->addPage(pollUrl, "<html><head><script>" + c.hooks + "</script></head><body>poll</body></html>");
        // The bridge evaluates in the poll page of this test's manager.
        auto evaluator = std::make_shared<JavaScriptEvaluator>([this]() -> std::optional<JavaScriptEvaluator::EvaluationFunction> {
            auto web = controller();
            auto view = web ? web->webView() : nullptr;
            if (!view) return std::nullopt;
            return JavaScriptEvaluator::EvaluationFunction(
                [view](const std::optional<std::string>& script) { return view->stringByEvaluatingJavaScript(script.value_or("")); });
        });
        PollSpecificationsExtensionParsers parsers;
        // The manual trigger parser comes first when present; the JavaScript extension parser is
        // always added.
        if (c.manualTrigger) parsers.push_back(std::make_shared<ManualTriggerExtensionParser>(evaluator));
        parsers.push_back(std::make_shared<JavaScriptExtensionParser>(JavaScriptExtensionParser::getManualTriggerCode, evaluator));
        // Only the slides' view has a factory here, so each set is a poll window alone.
        manager = PollWindowManager::make(
            std::make_shared<PresentationSlideSpecificationsParser>(std::make_shared<PollSpecificationsParser>(parsers)),
            std::make_shared<WindowSetFactory>(WindowSetFactory::WindowFactories{
                {WindowClassification::presentationView, std::make_shared<testing::StoryboardPollWindowFactory>(pages)}}));
        keynote->commands.clear();
        manager->update(slide(3, "<vlm>abc</vlm> <manual-trigger>"), keynote);
        platform::dispatch::runUntilIdle();
        ASSERT_TRUE(controller() && controller()->isPollPageShown());

        // Script time is measured on the stepping clock, which moves only when it is read.
        const double start = platform::JavaScriptContext::now();
        // A letter: the hooks run out of time, the page counts as not answering, nothing happens.
        EXPECT_FALSE(swallowed(Event::keyEvent(EventType::keyDown, "a", 0, 0)));
        // The first event's hooks ran out of time, so the page now counts as not answering and
        // later events skip its hooks.
        EXPECT_FALSE(controller()->pageHooksAnswer());
        // Three arrows are swallowed. The first closes the set, and the others queue behind it.
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(swallowed(Event::keyEvent(EventType::keyDown, rightArrow, 124, 0)));
        EXPECT_TRUE(swallowed(Event::keyEvent(EventType::keyDown, "\x1B", 53, 0)));
        // The letter, the three arrows and the Escape together spend at most one allowance of
        // script time, with 0.1 seconds of slack.
        EXPECT_LE(platform::JavaScriptContext::now() - start, WebViewController::hookAllowanceSeconds + 0.1);

        platform::dispatch::runUntilIdle();
        EXPECT_FALSE(manager->currentWindowSet());
        // Every key reached the show in order, all for slide 3.
        EXPECT_EQ(keynote->commands, (std::vector<StubPresentationSource::Command>{{3, PresentationAction::next},
                                                                                  {3, PresentationAction::next},
                                                                                  {3, PresentationAction::next},
                                                                                  {3, PresentationAction::exit}}));
    }
}

// Keys already queued for this application when its set closed follow the commands handed over,
// in their order; a new set takes the input again at once.
TEST_F(PollWindowManagerPageTest, InputThatArrivesJustAfterTheCloseFollowsTheHandedOverCommands) {
    manager->update(slide(3, "<vlm>abc</vlm>"), keynote);
    platform::dispatch::runUntilIdle();
    // The arrow closes the open set once the queue runs.
    EXPECT_TRUE(swallowed(Event::keyEvent(EventType::keyDown, rightArrow, 124, 0)));
    platform::dispatch::runUntilIdle();
    ASSERT_FALSE(manager->currentWindowSet());
    // With no set open, keys arriving just after the close are still swallowed and handed over
    // directly, without waiting for the queue.
    EXPECT_TRUE(swallowed(Event::keyEvent(EventType::keyDown, leftArrow, 123, 0)));
    EXPECT_TRUE(swallowed(Event::keyEvent(EventType::keyDown, "\x1B", 53, 0)));
    // A letter maps to no action and passes through.
    EXPECT_FALSE(swallowed(Event::keyEvent(EventType::keyDown, "a", 0, 0)));
    EXPECT_EQ(keynote->commands, (std::vector<StubPresentationSource::Command>{{3, PresentationAction::next},
                                                                              {3, PresentationAction::previous},
                                                                              {3, PresentationAction::exit}}));
    manager->update(slide(4, "<vlm>def</vlm>"), keynote);
    platform::dispatch::runUntilIdle();
    ASSERT_TRUE(manager->currentWindowSet());
    // Only the new set's window turns the key into an action: one command, for slide 4.
    keynote->commands.clear();
    EXPECT_TRUE(swallowed(Event::keyEvent(EventType::keyDown, rightArrow, 124, 0)));
    platform::dispatch::runUntilIdle();
    EXPECT_EQ(keynote->commands, (std::vector<StubPresentationSource::Command>{{4, PresentationAction::next}}));
}

TEST_F(PollWindowManagerPageTest, OnceThePageIsShownItsExtensionTakesTheClick) {
    manager->update(slide(3, "<vlm>abc</vlm> <take>"), keynote);
    platform::dispatch::runUntilIdle();
    ASSERT_TRUE(controller() && controller()->isPollPageShown());
    // Once the page is shown, the extension claims the left click. The monitors therefore let it
    // through and the set stays.
    EXPECT_FALSE(swallowed(Event::mouseEvent(EventType::leftMouseDown, {5, 5})));
    EXPECT_EQ(extensionParser->extension->offered, 1);
    platform::dispatch::runUntilIdle();
    EXPECT_TRUE(manager->currentWindowSet());
    // Closes the set so nothing is left open when the test ends.
    manager->update(nullptr, keynote);
}

TEST_F(PollWindowManagerPageTest, AfterAStrayCloseTheNextSetIsDrivenByInputAgain) {
    for (const bool closePresenter : {false, true}) {
        SCOPED_TRACE(closePresenter ? "presenter window closed" : "poll window closed");
        keynote->commands.clear();
        manager->update(slide(3, "<vlm>abc</vlm>"), keynote);
        platform::dispatch::runUntilIdle();
        auto first = manager->currentWindowSet();
        ASSERT_TRUE(first && first->presenterWindow());
        // The close comes from outside, with no action handed over.
        if (closePresenter) first->presenterWindow()->close();
        else first->velmoraWindow()->close();
        platform::dispatch::runUntilIdle();

        // Input already on its way when the set closed still goes to the show; later input
        // while no set is open passes through untouched.
        EXPECT_EQ(platform::Event::runLocalMonitors(Event::keyEvent(EventType::keyDown, rightArrow, 124, 0)), nullptr);
        EXPECT_EQ(keynote->commands, (std::vector<StubPresentationSource::Command>{{3, PresentationAction::next}}));
        keynote->commands.clear();
        // Advancing the dispatch clock by lateInputSeconds ends the span in which late input still
        // goes to the show.
        platform::dispatch::advance(PollWindowManager::lateInputSeconds);
        // A non-null result means the monitors left the event alone.
        EXPECT_NE(platform::Event::runLocalMonitors(Event::keyEvent(EventType::keyDown, rightArrow, 124, 0)), nullptr);
        EXPECT_TRUE(keynote->commands.empty());

        manager->update(slide(5, "<vlm>def</vlm>"), keynote);
        platform::dispatch::runUntilIdle();
        ASSERT_TRUE(manager->currentWindowSet());
        // This time the key goes through the application, and the new set turns it into next for
        // slide 5 and closes.
        pressRightArrow();
        platform::dispatch::runUntilIdle();
        EXPECT_FALSE(manager->currentWindowSet());
        EXPECT_EQ(keynote->commands, (std::vector<StubPresentationSource::Command>{{5, PresentationAction::next}}));
    }
}

// --- The input mapping ------------------------------------------------------------------------

TEST(PollWindowManagerMappingTest, InputMappingTable) {
    struct Case {
        const char* name;
        std::shared_ptr<Event> event;
        std::optional<PresentationAction> action;
    };
    // The table also pins the cases that map to nothing: a released arrow, empty characters, and
    // letters, space and return. Shift does not change a mapping.
    const std::vector<Case> cases = {
        {"left click", Event::mouseEvent(EventType::leftMouseDown, {1, 1}), PresentationAction::next},
        {"right click", Event::mouseEvent(EventType::rightMouseDown, {1, 1}), PresentationAction::previous},
        {"right arrow", key(rightArrow), PresentationAction::next},
        {"shift right arrow", key(rightArrow, Event::shiftModifier), PresentationAction::next},
        {"page down", key(pageDown), PresentationAction::next},
        {"left arrow", key(leftArrow), PresentationAction::previous},
        {"page up", key(pageUp), PresentationAction::previous},
        {"escape", key("\x1B"), PresentationAction::exit},
        {"letter", key("a"), std::nullopt},
        {"space", key(" "), std::nullopt},
        {"return", key("\r"), std::nullopt},
        {"right arrow released", key(rightArrow, 0, EventType::keyUp), std::nullopt},
        {"no characters", key(""), std::nullopt},
    };
    // action is static and maps an event without any manager; nullopt means the event is not
    // presentation input.
    for (const auto& c : cases) EXPECT_EQ(PollWindowManager::action(*c.event), c.action) << c.name;
}

} // namespace
} // namespace velmora

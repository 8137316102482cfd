// The desktop: the current desktop, activation, input delivery, termination, and the recorded
// browser, banners, alerts and status bar.
#include "platform/desktop/Desktop.h"

#include "platform/desktop/KeynoteSimulation.h"
#include "tests/platform/desktop/TraceCapture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

namespace platform {
namespace {

// Every TEST_F here starts from a default desktop that runs the `keynote` simulation with one
// three-slide presentation. Events the desktop delivers to this process are recorded in ownEvents,
// and every desktop event the observer sees is recorded in events. Tests compare these against the
// simulation's state.
class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The presentation has three slides, so a right arrow from slide 1 has somewhere to go. It
        // is opened before the application is added to the desktop.
        keynote->open({"Deck.key", "/tmp/Deck.key", {{"one", {}, {}}, {"two", {}, {}}, {"three", {}, {}}}});
        desktop->addApplication(keynote);
        // Tests check this list to tell whether a key or click reached this process rather than
        // `keynote`.
        desktop->setOwnInputHandler([this](const InputEvent& event) { ownEvents.push_back(event); });
        desktop->addObserver([this](const DesktopEvent& event) { events.push_back(event); });
    }

    // Declared before desktop and keynote, so by member order it is constructed first and
    // destroyed last, around everything they trace.
    TraceCapture trace;
    std::shared_ptr<Desktop> desktop = Desktop::makeDefault();
    std::shared_ptr<KeynoteSimulation> keynote = std::make_shared<KeynoteSimulation>();
    std::vector<InputEvent> ownEvents;
    std::vector<DesktopEvent> events;
};

// Install replaces what current() returns. After installing nullptr with the scenario variable
// unset, current() makes a new default desktop and keeps it: one screen with display id 1 at 0, 0,
// sized 1920 by 1080, and no running applications.
TEST(CurrentDesktopTest, InstalledDesktopIsCurrentAndDefaultHasOneFullHdScreen) {
    auto mine = Desktop::make();
    Desktop::install(mine);
    EXPECT_EQ(Desktop::current(), mine);

    ::unsetenv("VELMORA_DESKTOP");
    // Clears the installed desktop, so the next current() has to make one.
    Desktop::install(nullptr);
    auto made = Desktop::current();
    ASSERT_NE(made, mine);
    // A second call returns the same object, so the desktop made on demand is kept rather than
    // remade.
    EXPECT_EQ(Desktop::current(), made);
    ASSERT_EQ(made->screens().size(), 1u);
    EXPECT_EQ(made->screens()[0].displayId, 1u);
    EXPECT_EQ(made->screens()[0].bounds, Rect(0, 0, 1920, 1080));
    EXPECT_TRUE(made->runningApplications().empty());
}

// A scenario that cannot be used never leaves the process on the default desktop instead.
TEST(CurrentDesktopTest, RefusedScenarioInstallsNothingAndStopsTheProcess) {
    ::setenv("VELMORA_DESKTOP", "/nonexistent/scenario.json", 1);
    // Start with nothing installed, so current() depends on the scenario named in the environment.
    Desktop::install(nullptr);
    // The refusal comes back as an error string naming the file and the reason; nothing is
    // installed.
    const auto error = Desktop::startFromEnvironment();
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, "desktop scenario refused: /nonexistent/scenario.json: no such file");
    // EXPECT_EXIT runs current() in a child process, so the exit does not end this test. The child
    // must exit with EXIT_FAILURE and print the same error with the "velmora: " prefix.
    EXPECT_EXIT(Desktop::current(), ::testing::ExitedWithCode(EXIT_FAILURE),
                "velmora: desktop scenario refused: /nonexistent/scenario.json");
    ::unsetenv("VELMORA_DESKTOP");
}

// A simulated application's pid is at least firstSimulatedPid. Looking up that pid returns the
// same shared pointer that was added. runningApplications filters by bundle identifier and gives
// an empty list for one that nobody has. The desktop's own pid is the real getpid().
TEST_F(DesktopTest, SimulatedApplicationsGetProcessIdentifiersNoRealProcessCanHave) {
    EXPECT_GE(keynote->processIdentifier(), Desktop::firstSimulatedPid);
    EXPECT_EQ(desktop->application(keynote->processIdentifier()), keynote);
    EXPECT_EQ(desktop->runningApplications(KeynoteSimulation::identifier).size(), 1u);
    EXPECT_TRUE(desktop->runningApplications("com.microsoft.Powerpoint").empty());
    EXPECT_EQ(desktop->ownProcessIdentifier(), ::getpid());
}

// Activating an unknown pid fails, while this process can be activated. `keynote`'s own activate
// goes through the desktop, which deactivates this process and tells observers who was active
// before.
TEST_F(DesktopTest, ActivationChangesAreObservedWithThePreviousApplication) {
    EXPECT_FALSE(desktop->activate(12345));
    ASSERT_TRUE(desktop->activate(::getpid()));
    ASSERT_TRUE(keynote->activate());
    EXPECT_TRUE(keynote->isActive());
    EXPECT_FALSE(desktop->isActive(::getpid()));
    // The events list has grown since SetUp, so the last entry is the `keynote` activation.
    ASSERT_FALSE(events.empty());
    const auto& last = events.back();
    EXPECT_EQ(last.kind, DesktopEvent::Kind::activated);
    EXPECT_EQ(last.pid, keynote->processIdentifier());
    EXPECT_EQ(last.previousActive, ::getpid());
    EXPECT_TRUE(trace.contains("desktop: Keynote is active"));
}

// Keys go only to the active application. Starting the show makes `keynote` active, so the first
// right arrow moves it from slide 1 to 2 and this process receives nothing.
TEST_F(DesktopTest, KeysGoToTheActiveApplicationOnly) {
    keynote->startSlideShow(0, 1);  // Keynote comes to the front
    desktop->pressKey("right");
    EXPECT_EQ(keynote->currentSlideNumber(), 2);
    EXPECT_TRUE(ownEvents.empty());

    // Once this process is active, the same key reaches ownEvents and the slide stays at 2.
    desktop->activate(::getpid());
    desktop->pressKey("right");
    EXPECT_EQ(keynote->currentSlideNumber(), 2);
    ASSERT_EQ(ownEvents.size(), 2u);  // key down, then key up
    EXPECT_EQ(ownEvents[0].type, InputEvent::Type::keyDown);
    EXPECT_EQ(ownEvents[0].keyCharacter(), InputEvent::rightArrowCharacter);
    EXPECT_EQ(ownEvents[1].type, InputEvent::Type::keyUp);
}

// A click hits the topmost window under the point and activates its owner. Our full-screen window
// at layer 1000 is added before the show starts, yet it is still the one hit at 500, 500. We
// become active and receive the mouse down tagged with the window number addWindow returned, and
// the slide does not move.
TEST_F(DesktopTest, AClickActivatesTheOwnerOfTheWindowUnderIt) {
    DesktopWindow poll;
    poll.ownerPid = ::getpid();
    poll.bounds = Rect(0, 0, 1920, 1080);
    poll.layer = 1000;
    const auto number = desktop->windowServer().addWindow(poll);
    keynote->startSlideShow(0, 1);

    ASSERT_TRUE(desktop->click({500, 500}));
    EXPECT_TRUE(desktop->isActive(::getpid()));
    // Only the mouse down is delivered, unlike pressKey, which sends a key down and a key up.
    ASSERT_EQ(ownEvents.size(), 1u);
    EXPECT_EQ(ownEvents[0].type, InputEvent::Type::leftMouseDown);
    EXPECT_EQ(ownEvents[0].windowNumber, number);
    EXPECT_EQ(keynote->currentSlideNumber(), 1);

    // Without our window, the click lands on Keynote's slide and moves the show on.
    desktop->windowServer().removeWindow(number);
    // With our window gone, the same click hits the slide show window, which activates `keynote`
    // and moves it from slide 1 to 2.
    desktop->click({500, 500});
    EXPECT_TRUE(keynote->isActive());
    EXPECT_EQ(keynote->currentSlideNumber(), 2);
}

// The fixture never activates anything, so there is no active pid. pressKey then returns false for
// both a known and an unknown key name, and nothing reaches our handler.
TEST_F(DesktopTest, NothingActiveMeansNobodyGetsTheKey) {
    EXPECT_FALSE(desktop->activeProcessIdentifier());
    EXPECT_FALSE(desktop->pressKey("right"));
    EXPECT_FALSE(desktop->pressKey("no-such-key"));
    EXPECT_TRUE(ownEvents.empty());
}

// Terminating removes the application's windows and its pid lookup, and leaves nothing active.
// After that, its activate fails, a second terminate returns false, and both the trace and the
// observers record the quit.
TEST_F(DesktopTest, QuittingClosesWindowsAndLeavesNothingActive) {
    keynote->startSlideShow(0, 1);
    const pid_t pid = keynote->processIdentifier();
    ASSERT_FALSE(desktop->windowServer().windowsOf(pid).empty());
    ASSERT_TRUE(desktop->terminate(pid));

    EXPECT_TRUE(keynote->isTerminated());
    EXPECT_TRUE(desktop->windowServer().windowsOf(pid).empty());
    EXPECT_FALSE(desktop->application(pid));
    EXPECT_FALSE(desktop->activeProcessIdentifier());
    EXPECT_FALSE(keynote->activate());
    EXPECT_FALSE(desktop->terminate(pid));
    EXPECT_TRUE(trace.contains("keynote: quit"));
    // any_of is used because the activation events from starting the show come before the
    // termination.
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [&](auto& e) {
        return e.kind == DesktopEvent::Kind::terminated && e.pid == pid;
    }));
}

// requestQuit returns false and does nothing while no quit handler is set; once one is set, it
// runs the handler and returns true.
TEST_F(DesktopTest, QuitHookRunsOnlyWhenInstalled) {
    EXPECT_FALSE(desktop->requestQuit());
    bool quit = false;
    desktop->setQuitHandler([&] { quit = true; });
    EXPECT_TRUE(desktop->requestQuit());
    EXPECT_TRUE(quit);
}

// The browser only records URLs, in the order they were opened, and traces each one.
TEST_F(DesktopTest, BrowserRecordsOpenedPages) {
    desktop->browser().open("https://www.velmora.com/");
    EXPECT_EQ(desktop->browser().openedUrls(), (std::vector<std::string>{"https://www.velmora.com/"}));
    EXPECT_TRUE(trace.contains("browser: opened https://www.velmora.com/"));
}

// queued holds answers to give, each either a button title or a button index; expected is the
// index that run must return.
struct AlertCase {
    std::vector<DesktopAlerts::Answer> queued;
    int expected;
};

// Failure output then shows a case readably, for example {1} with expected 1 prints as
// answer_1_gives_1.
void PrintTo(const AlertCase& c, std::ostream* out) {
    *out << "answer";
    for (const auto& answer : c.queued) {
        if (const auto* title = std::get_if<std::string>(&answer))
            *out << '_' << *title;
        else
            *out << '_' << std::get<int>(answer);
    }
    *out << "_gives_" << c.expected;
}

class AlertAnswerTest : public ::testing::TestWithParam<AlertCase> {};

// run returns the index of the chosen button. A queued title that names a button picks it ("Do Not
// Move" gives 1), and so does an index in range. With no answer, a title not among the buttons
// ("Maybe"), or an index out of range (7), it falls back to 0.
TEST_P(AlertAnswerTest, QueuedAnswerOrDefaultButton) {
    TraceCapture trace;
    DesktopAlerts alerts;
    for (const auto& answer : GetParam().queued) alerts.queueAnswer(answer);
    EXPECT_EQ(alerts.run({"Move to Applications folder?", "", {"Move", "Do Not Move"}}), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Answers, AlertAnswerTest,
                         ::testing::Values(AlertCase{{}, 0}, AlertCase{{std::string("Do Not Move")}, 1},
                                           AlertCase{{1}, 1}, AlertCase{{std::string("Maybe")}, 0},
                                           AlertCase{{7}, 0}));

// An answer is used up by the alert that takes it, so the second alert falls back to button 0.
// shown() still lists both alerts, and the trace gives the title, the buttons and the answer.
TEST(DesktopAlertsTest, AnAnswerIsUsedByOneAlertOnly) {
    TraceCapture trace;
    DesktopAlerts alerts;
    alerts.queueAnswer(std::string("Cancel"));
    EXPECT_EQ(alerts.run({"First", "", {"OK", "Cancel"}}), 1);
    EXPECT_EQ(alerts.run({"Second", "", {"OK", "Cancel"}}), 0);
    EXPECT_EQ(alerts.shown().size(), 2u);
    EXPECT_TRUE(trace.contains("alert: \"First\" [OK | Cancel] -> Cancel"));
}

// Clicking a part a banner lacks returns false and calls no handler: n2 was posted with
// std::nullopt for its action button. A real click calls the handler with the banner and part,
// then removes the banner from shown().
TEST(DesktopBannersTest, ClickingTheActionButtonCallsTheHandlerAndDismissesTheBanner) {
    TraceCapture trace;
    DesktopBanners banners;
    std::vector<std::pair<std::string, DesktopBanners::Part>> clicks;
    banners.setClickHandler([&](const Banner& banner, DesktopBanners::Part part) {
        clicks.emplace_back(banner.identifier, part);
    });
    banners.post({"n1", "Velmora", "", "Watching slide shows", std::string("Disable"), ""});
    banners.post({"n2", "Velmora", "", "Stopped", std::nullopt, ""});

    EXPECT_FALSE(banners.click("n2", DesktopBanners::Part::actionButton));  // it has none
    EXPECT_TRUE(banners.click("n1", DesktopBanners::Part::actionButton));
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].first, "n1");
    EXPECT_EQ(clicks[0].second, DesktopBanners::Part::actionButton);
    ASSERT_EQ(banners.shown().size(), 1u);
    EXPECT_EQ(banners.shown()[0].identifier, "n2");
    // Clicking the body of a banner also dismisses it, so with n2 gone a second clickLatest finds
    // nothing.
    EXPECT_TRUE(banners.clickLatest(DesktopBanners::Part::banner));
    EXPECT_FALSE(banners.clickLatest(DesktopBanners::Part::banner));
}

// With no handler, choose returns false. Once a handler is set, choose returns the handler's
// answer, and the handler is asked about any title, even one not in the menu. Setting an item
// equal to the current one is not traced again.
TEST(DesktopStatusBarTest, ChoosingAMenuItemAsksTheHandlerAndChangesAreTracedOnce) {
    TraceCapture trace;
    DesktopStatusBar bar;
    EXPECT_FALSE(bar.choose("Quit"));
    std::vector<std::string> chosen;
    bar.setChooseHandler([&](const std::string& title) {
        chosen.push_back(title);
        return title == "Quit";
    });
    bar.setItem({"", "Status"});
    // Identical to the item just set, so only the first setItem shows up in the trace, as the
    // count below checks.
    bar.setItem({"", "Status"});
    // The {"", true} entry is traced as "---", so it stands for a separator between the other two
    // items.
    bar.setMenu({{"About Velmora"}, {"", true}, {"Quit"}});
    EXPECT_TRUE(bar.choose("Quit"));
    EXPECT_FALSE(bar.choose("Nothing"));
    EXPECT_EQ(chosen, (std::vector<std::string>{"Quit", "Nothing"}));
    const auto lines = trace.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](auto& l) { return l.find("status: item") != std::string::npos; }), 1);
    EXPECT_TRUE(trace.contains("status: menu [About Velmora | --- | Quit]"));
    EXPECT_TRUE(trace.contains("menu: chose \"Quit\""));
}

}  // namespace
}  // namespace platform

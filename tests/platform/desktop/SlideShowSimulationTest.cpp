// Simulated Keynote and PowerPoint driven from C++ and by input: slide show state, its windows
// on the window server, and what the trace shows.
#include "platform/desktop/Desktop.h"
#include "platform/desktop/KeynoteSimulation.h"
#include "platform/desktop/PowerPointSimulation.h"
#include "tests/platform/desktop/TraceCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace platform {
namespace {

// Builds a presentation with `slides` slides whose notes read "notes 1", "notes 2" and so on,
// numbered from 1; with zero slides the list stays empty. The name "Deck.key" is what the document
// window is expected to show as "document Deck.key".
SimulatedPresentation deck(std::size_t slides) {
    SimulatedPresentation presentation{"Deck.key", "/Users/me/Deck.key", {}};
    for (std::size_t i = 1; i <= slides; ++i) presentation.slides.push_back({"notes " + std::to_string(i), {}, {}});
    return presentation;
}

// Each test gets two 1920x1080 screens side by side, display 1 at the origin and display 2 to its
// right, and a Keynote with one five-slide document already open and added to the desktop.
class KeynoteShowTest : public ::testing::Test {
protected:
    void SetUp() override {
        desktop->windowServer().addScreen({1, Rect(0, 0, 1920, 1080), 1});
        desktop->windowServer().addScreen({2, Rect(1920, 0, 1920, 1080), 1});
        keynote->open(deck(5));
        // The show test below expects, after this call, the slide window on display 2 and the
        // presenter view on display 1.
        keynote->setShowDisplays(2, 1);
        desktop->addApplication(keynote);
    }

    // By default windows that are not on screen are dropped, so the document window disappears
    // from the result while a show plays; pass false to keep hidden windows.
    std::vector<DesktopWindow> keynoteWindows(bool onScreenOnly = true) const {
        auto windows = desktop->windowServer().windowsOf(keynote->processIdentifier());
        if (onScreenOnly) std::erase_if(windows, [](auto& w) { return !w.onScreen; });
        return windows;
    }

    // Declared before desktop and keynote, so capture starts before they are built and, since
    // members are destroyed in reverse order, stays on while they are torn down.
    TraceCapture trace;
    std::shared_ptr<Desktop> desktop = Desktop::make();
    std::shared_ptr<KeynoteSimulation> keynote = std::make_shared<KeynoteSimulation>();
};

TEST_F(KeynoteShowTest, ShowCoversTheSlideScreenAndThePresenterScreen) {
    ASSERT_EQ(keynoteWindows().size(), 1u);  // the document window
    // Arguments are a document index from 0 and a slide number from 1, as the refused cases in
    // BadDocumentsAndSlidesAreRefused show.
    ASSERT_TRUE(keynote->startSlideShow(0, 1));
    EXPECT_TRUE(keynote->isActive());

    auto windows = keynoteWindows();
    ASSERT_EQ(windows.size(), 2u);  // the document window hides while the show plays
    auto slide = std::find_if(windows.begin(), windows.end(), [](auto& w) { return w.content == "slide 1"; });
    auto presenter = std::find_if(windows.begin(), windows.end(), [](auto& w) { return w.content == "presenter view"; });
    ASSERT_NE(slide, windows.end());
    ASSERT_NE(presenter, windows.end());
    // The slide fills display 2 exactly and the presenter view fills display 1, matching the
    // fixture's setShowDisplays(2, 1).
    EXPECT_EQ(slide->bounds, Rect(1920, 0, 1920, 1080));
    EXPECT_EQ(presenter->bounds, Rect(0, 0, 1920, 1080));
    EXPECT_EQ(presenter->picture.image(), DesktopPicture::presenterView().image());
    EXPECT_EQ(slide->picture.description(), "slide 1");

    keynote->showNext();
    windows = keynoteWindows();
    EXPECT_TRUE(std::any_of(windows.begin(), windows.end(), [](auto& w) { return w.picture.description() == "slide 2"; }));

    // Once the show stops, only the document window is on screen again, and the trace keeps the
    // slide-change and end lines checked below.
    keynote->stopSlideShow();
    windows = keynoteWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].content, "document Deck.key");
    EXPECT_TRUE(trace.contains("keynote: slide 2 of 5"));
    EXPECT_TRUE(trace.contains("keynote: slide show ended"));
}

TEST_F(KeynoteShowTest, OneScreenMeansNoPresenterView) {
    // With display 2 gone, the displays named next include one that no longer exists; the show is
    // expected to fall back to a single slide window on display 1 and no presenter view.
    desktop->windowServer().removeScreen(2);
    keynote->setShowDisplays(1, 2);
    keynote->startSlideShow();
    auto windows = keynoteWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].content, "slide 1");
    EXPECT_EQ(windows[0].bounds, Rect(0, 0, 1920, 1080));
}

// One key press and the slide number expected right after it.
struct KeyStep {
    const char* key;
    std::optional<int> slideAfter;  // none: the show has ended
};

// Lets gtest print a parameter as its key names joined by underscores, for example
// "right_pageDown_space_left_pageUp_".
void PrintTo(const std::vector<KeyStep>& steps, std::ostream* out) {
    for (const auto& step : steps) *out << step.key << '_';
}

// Reuses KeynoteShowTest's SetUp, so each key sequence runs against a fresh five-slide deck on two
// screens.
class KeynoteKeyTest : public KeynoteShowTest, public ::testing::WithParamInterface<std::vector<KeyStep>> {};

TEST_P(KeynoteKeyTest, KeysMoveThePlayingShow) {
    keynote->startSlideShow(0, 1);
    for (const auto& step : GetParam()) {
        desktop->pressKey(step.key);
        // Streaming the key names the failing step when a sequence goes wrong partway.
        EXPECT_EQ(keynote->currentSlideNumber(), step.slideAfter) << step.key;
    }
}

// The first sequence moves forward with right, pageDown and space and back with left and pageUp.
// The second expects left, up and "a" to leave slide 1 unchanged and down to advance. The third
// expects escape to end the show and a later right not to restart it. The fourth expects right on
// the last slide, 5, to end the show.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeynoteKeyTest,
    ::testing::Values(std::vector<KeyStep>{{"right", 2}, {"pageDown", 3}, {"space", 4}, {"left", 3}, {"pageUp", 2}},
                      std::vector<KeyStep>{{"left", 1}, {"up", 1}, {"a", 1}, {"down", 2}},
                      std::vector<KeyStep>{{"right", 2}, {"escape", std::nullopt}, {"right", std::nullopt}},
                      std::vector<KeyStep>{{"right", 2}, {"right", 3}, {"right", 4}, {"right", 5}, {"right", std::nullopt}}));

// Deleting slide 5 while it is shown moves the show to slide 4, the new last slide. Four more
// deletions of slide 1 empty the deck, which stops the show and makes any start fail.
TEST_F(KeynoteShowTest, DeletingTheShownSlideKeepsTheShowOnAnExistingSlide) {
    keynote->startSlideShow(0, 5);
    ASSERT_TRUE(keynote->deleteSlide(0, 5));
    EXPECT_EQ(keynote->currentSlideNumber(), 4);
    EXPECT_EQ(keynote->slideCount(0), 4u);
    for (int i = 0; i < 4; ++i) keynote->deleteSlide(0, 1);
    EXPECT_FALSE(keynote->isPlaying());
    EXPECT_FALSE(keynote->startSlideShow(0, 1));
}

TEST_F(KeynoteShowTest, BadDocumentsAndSlidesAreRefused) {
    // Only document 0 is open, slide 6 lies past the five slides, slide 0 is below numbering from
    // 1, showNext needs a playing show, and document 3 does not exist for setNotes.
    EXPECT_FALSE(keynote->startSlideShow(1, 1));
    EXPECT_FALSE(keynote->startSlideShow(0, 6));
    EXPECT_FALSE(keynote->startSlideShow(0, 0));
    EXPECT_FALSE(keynote->showNext());
    EXPECT_FALSE(keynote->deleteSlide(0, 9));
    EXPECT_FALSE(keynote->setNotes(3, 1, "x"));
    EXPECT_FALSE(keynote->isPlaying());
}

// Uses the default desktop instead of the two-screen fixture. It checks PowerPoint's window title,
// its "powerpoint" trace category, and that a right key press reaches PowerPoint as it does
// Keynote.
TEST(PowerPointShowTest, SlideShowWindowIsTitledTheWayPowerPointDoes) {
    TraceCapture trace;
    auto desktop = Desktop::makeDefault();
    auto powerPoint = std::make_shared<PowerPointSimulation>();
    auto presentation = deck(3);
    presentation.name = "Sales.pptx";
    powerPoint->open(presentation);
    desktop->addApplication(powerPoint);
    powerPoint->startSlideShow(0, 2);

    auto windows = desktop->windowServer().windowsOf(powerPoint->processIdentifier());
    ASSERT_FALSE(windows.empty());
    EXPECT_EQ(windows.front().name, "PowerPoint Slide Show - [Sales.pptx]");  // front-most
    EXPECT_TRUE(trace.contains("powerpoint: slide 2 of 3"));
    desktop->pressKey("right");
    EXPECT_EQ(powerPoint->currentSlideNumber(), 3);
}

}  // namespace
}  // namespace platform

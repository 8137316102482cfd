// The sources against the headless desktop's simulated Keynote and PowerPoint, through the
// default running-application lookup, scripting bridge and window list.
#include "framework/presentation/keynote/KeynoteSource.h"
#include "framework/presentation/powerpoint/PowerPointSource.h"
#include "framework/presentation/source/ApplicationPresentationSource.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/KeynoteSimulation.h"
#include "platform/desktop/PowerPointSimulation.h"
#include "platform/desktop/SlideShowSimulation.h"
#include "platform/dispatch/DispatchBackend.h"
#include "platform/foundation/InMemoryUserDefaultsStore.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/presentation/MonitorDoubles.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

class DesktopPresentationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests step time explicitly with `dispatch::advance`. The delayed step of an action
        // shows up only after `advance(1.0)`, which matches the `postActivateDelay` of 1.0
        // registered below.
        platform::dispatch::useManualBackend();
        // Each test gets a fresh in-memory store, so no default set in one test reaches another.
        auto defaults = std::make_shared<platform::UserDefaults>(std::make_shared<platform::InMemoryUserDefaultsStore>());
        defaults->registerDefaults({{"postActivateDelay", 1.0}});
        platform::UserDefaults::setStandard(defaults);
        // `desktop` is built by its member initializer before `SetUp` runs. Installing it makes it
        // the desktop that the sources' default lookups see.
        platform::Desktop::install(desktop);
    }
    // Uninstalling leaves no desktop behind for the tests that follow.
    void TearDown() override { platform::Desktop::install(nullptr); }

    // Three slides; only the second carries the tagged notes that the Keynote tests expect when a
    // show starts on slide 2.
    static platform::SimulatedPresentation deck() {
        return {"Deck.key", "/Users/me/Deck.key",
                {{"first", std::nullopt, {}}, {"Ask <vlm>abc</vlm>", std::nullopt, {}}, {"last", std::nullopt, {}}}};
    }

    std::shared_ptr<platform::Desktop> desktop = platform::Desktop::makeDefault();
    std::shared_ptr<testing::FakeHost> host = std::make_shared<testing::FakeHost>();
};

TEST_F(DesktopPresentationTest, KeynoteSlideWhileActiveAndNextAfterTheDelay) {
    auto keynote = std::make_shared<platform::KeynoteSimulation>();
    const pid_t pid = desktop->addApplication(keynote);
    keynote->open(deck());
    // Starts presentation 0 at slide 2. The 1-based numbering shows in `number() == 2` and in the
    // second slide's notes being read back.
    ASSERT_TRUE(keynote->startSlideShow(0, 2));

    ApplicationPresentationSource source(std::make_shared<KeynoteSource>(nullptr, nullptr, host), nullptr, nullptr, nullptr, host);
    auto slide = source.currentSlide();
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->number(), 2);
    EXPECT_EQ(slide->notes(), "Ask <vlm>abc</vlm>");
    // The slide's source is identified by the process id that `addApplication` returned.
    EXPECT_EQ(slide->source()->identifier(), SlideSourceId::pid(pid));

    auto screens = source.screens(SlideSourceId::pid(pid));
    ASSERT_EQ(screens->classifiedWindows().size(), 1u);
    EXPECT_EQ(screens->classifiedWindows()[0].classification, WindowClassification::presentationView);

    // With the simulator's own process in front, Keynote is no longer active, and that alone is
    // what empties `currentSlide`.
    desktop->activate(desktop->ownProcessIdentifier());
    EXPECT_EQ(source.currentSlide(), nullptr) << "no slide while another application is active";

    // The action brings Keynote to the front at once but moves the show only after the delay:
    // still slide 2 before the advance, slide 3 after it.
    source.activatePresentation(slide, PresentationAction::next);
    EXPECT_TRUE(desktop->isActive(pid));
    EXPECT_EQ(keynote->currentSlideNumber(), std::optional<int>(2));
    platform::dispatch::advance(1.0);
    EXPECT_EQ(keynote->currentSlideNumber(), std::optional<int>(3));
}

TEST_F(DesktopPresentationTest, PowerPointSlideAndItsSlideShowWindow) {
    auto powerPoint = std::make_shared<platform::PowerPointSimulation>();
    const pid_t pid = desktop->addApplication(powerPoint);
    // PowerPoint's notes come from the pieces in the third field: the present pieces "Ask <vlm>"
    // and "abc</vlm>" join into "Ask <vlm>abc</vlm>", and the nullopt piece adds nothing.
    powerPoint->open({"Deck.pptx", "/Users/me/Deck.pptx",
                      {{"", std::nullopt, {std::string("Ask <vlm>"), std::nullopt, std::string("abc</vlm>")}}}});
    ASSERT_TRUE(powerPoint->startSlideShow(0, 1));

    ApplicationPresentationSource source(std::make_shared<PowerPointSource>(), nullptr, nullptr, nullptr, host);
    auto slide = source.currentSlide();
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->number(), 1);
    EXPECT_EQ(slide->notes(), "Ask <vlm>abc</vlm>");
    EXPECT_EQ(slide->presentationDetails()->url()->absoluteString(), "file:///Users/me/Deck.pptx");

    auto screens = source.screens(SlideSourceId::pid(pid));
    ASSERT_FALSE(screens->classifiedWindows().empty());
    EXPECT_EQ(screens->classifiedWindows()[0].classification, WindowClassification::presentationView);
    // The classified window is the show window itself, recognisable by "Slide Show" in its title.
    EXPECT_NE(screens->classifiedWindows()[0].window->name().find("Slide Show"), std::string::npos);

    // Ending the show also goes through the delay: `isPlaying` turns false only after
    // `advance(1.0)`.
    source.activatePresentation(slide, PresentationAction::exit);
    platform::dispatch::advance(1.0);
    EXPECT_FALSE(powerPoint->isPlaying());
}

TEST_F(DesktopPresentationTest, NothingForAnApplicationThatQuit) {
    auto keynote = std::make_shared<platform::KeynoteSimulation>();
    const pid_t pid = desktop->addApplication(keynote);
    keynote->open(deck());
    ASSERT_TRUE(keynote->startSlideShow(0, 1));
    ApplicationPresentationSource source(std::make_shared<KeynoteSource>(nullptr, nullptr, host), nullptr, nullptr, nullptr, host);
    auto slide = source.currentSlide();
    ASSERT_NE(slide, nullptr);
    // The slide read before termination still names the dead pid. The next line must return
    // without effect, and the screens for that pid are then empty.
    desktop->terminate(pid);
    source.activatePresentation(slide, PresentationAction::next);
    EXPECT_TRUE(source.screens(SlideSourceId::pid(pid))->classifiedWindows().empty());
}

// Under a poll window the application is not the active one: whether it still plays is read
// without bringing it to the front, until its show ends or it quits.
TEST_F(DesktopPresentationTest, StillPresentingUntilTheShowEndsOrTheApplicationQuits) {
    auto keynote = std::make_shared<platform::KeynoteSimulation>();
    const pid_t keynotePid = desktop->addApplication(keynote);
    keynote->open(deck());
    ASSERT_TRUE(keynote->startSlideShow(0, 2));
    auto powerPoint = std::make_shared<platform::PowerPointSimulation>();
    const pid_t powerPointPid = desktop->addApplication(powerPoint);
    powerPoint->open({"Deck.pptx", "/Users/me/Deck.pptx", {{"", std::nullopt, {}}, {"", std::nullopt, {}}}});
    ASSERT_TRUE(powerPoint->startSlideShow(0, 2));

    struct Case {
        const char* name;
        std::shared_ptr<platform::SlideShowSimulation> application;
        pid_t pid;
        std::shared_ptr<const ApplicationSourceProtocol> source;
    };
    const Case cases[] = {
        {"Keynote", keynote, keynotePid, std::make_shared<KeynoteSource>(nullptr, nullptr, host)},
        {"PowerPoint", powerPoint, powerPointPid, std::make_shared<PowerPointSource>()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The application must be active for `currentSlide` to return a slide (see the Keynote
        // test above). Only after that is the front handed back to the simulator's own process.
        desktop->activate(c.pid);
        ApplicationPresentationSource source(c.source, nullptr, nullptr, nullptr, host);
        auto slide = source.currentSlide();
        ASSERT_NE(slide, nullptr);
        desktop->activate(desktop->ownProcessIdentifier());
        // The application is read while it is in the background. The next check proves that the
        // read did not bring it forward.
        EXPECT_TRUE(source.isPresenting(*slide));
        EXPECT_TRUE(desktop->isActive(desktop->ownProcessIdentifier())) << "asking brings nothing to the front";
        c.application->stopSlideShow();
        EXPECT_FALSE(source.isPresenting(*slide));
        // The show restarts at slide 1 while the slide held is number 2, so `isPresenting` judges
        // whether the show runs, not which slide it shows.
        ASSERT_TRUE(c.application->startSlideShow(0, 1));
        EXPECT_TRUE(source.isPresenting(*slide));
        desktop->terminate(c.pid);
        EXPECT_FALSE(source.isPresenting(*slide));
    }
}

// Notes are read on every tick and may be megabytes long: every read shares the application's
// text, and a later change leaves what was read before untouched.
TEST_F(DesktopPresentationTest, NotesAreSharedWithTheApplicationAndKeptAcrossChanges) {
    auto keynote = std::make_shared<platform::KeynoteSimulation>();
    desktop->addApplication(keynote);
    // 256 KiB of notes, large enough that sharing rather than copying is worth checking.
    const std::string longNotes(256 * 1024, 'n');
    // The Keynote deck has no path (nullopt), which is enough for reading notes.
    keynote->open({"Deck.key", std::nullopt, {{longNotes, std::nullopt, {}}}});
    ASSERT_TRUE(keynote->startSlideShow(0, 1));
    auto powerPoint = std::make_shared<platform::PowerPointSimulation>();
    desktop->addApplication(powerPoint);
    powerPoint->open({"Deck.pptx", "/Users/me/Deck.pptx", {{longNotes, std::nullopt, {}}}});
    ASSERT_TRUE(powerPoint->startSlideShow(0, 1));

    struct Case {
        const char* name;
        std::shared_ptr<platform::SlideShowSimulation> application;
        std::shared_ptr<const ApplicationSourceProtocol> source;
        bool sharesAcrossReads;  // PowerPoint's notes are compiled into a text of their own
    };
    const Case cases[] = {
        {"Keynote", keynote, std::make_shared<KeynoteSource>(nullptr, nullptr, host), true},
        {"PowerPoint", powerPoint, std::make_shared<PowerPointSource>(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desktop->activate(c.application->processIdentifier());
        ApplicationPresentationSource source(c.source, nullptr, nullptr, nullptr, host);
        auto first = source.currentSlide();
        auto second = source.currentSlide();
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(first->notes(), longNotes);
        // Comparing addresses rather than contents tells a shared string from an equal copy:
        // Keynote hands back the same text on both reads, while PowerPoint builds a new one each
        // time.
        EXPECT_EQ(&first->notes() == &second->notes(), c.sharesAcrossReads);

        // Changes the notes of presentation 0, slide 1, the only slide in each deck here.
        ASSERT_TRUE(c.application->setNotes(0, 1, "changed"));
        // `first` was read before the change and must still hold the long text, so a read never
        // aliases text that the application later replaces.
        EXPECT_EQ(first->notes(), longNotes) << "a slide read before the change keeps its notes";
        auto third = source.currentSlide();
        ASSERT_NE(third, nullptr);
        EXPECT_EQ(third->notes(), "changed");
    }
}

} // namespace
} // namespace velmora

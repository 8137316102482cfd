// The scripting bridge over the simulated Keynote and PowerPoint: the member paths the
// presentation sources read, live references that go stale, hidden members and commands.
#include "platform/desktop/Desktop.h"
#include "platform/desktop/KeynoteSimulation.h"
#include "platform/desktop/PowerPointSimulation.h"
#include "platform/desktop/Trace.h"
#include "platform/scripting/ScriptingApplication.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace platform {
namespace {

using ObjectPtr = std::shared_ptr<ScriptingObject>;

class ScriptingBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Trace::shared().setSink([](const std::string&) {});
        Trace::shared().setCapturing(true);
        keynote->open({"Deck.key",
                       "/Users/me/Deck.key",
                       {{"Welcome", {}, {}}, {"Poll <vlm>abc123</vlm>", {}, {}}, {"", {}, {}}}});
        desktop->addApplication(keynote);
        desktop->addApplication(finder);
        Desktop::install(desktop);
    }
    void TearDown() override {
        Desktop::install(nullptr);
        Trace::shared().setCapturing(false);
        Trace::shared().setSink(nullptr);
    }

    std::shared_ptr<ScriptingApplication> openKeynote() {
        return ScriptingApplication::withProcessIdentifier(keynote->processIdentifier());
    }

    // The playing document as the Keynote source finds it: the last window's document.
    static ObjectPtr playingDocument(ScriptingApplication& app) {
        if (!app.respondsTo("windows")) return nullptr;
        auto windows = app.elements("windows");
        if (windows.empty() || !windows.back()->respondsTo("document")) return nullptr;
        auto document = windows.back()->objectProperty("document");
        if (!app.respondsTo("playing") || app.property("playing").boolValue() != true || !app.isRunning()) return nullptr;
        return document;
    }

    bool traced(const std::string& text) const {
        auto lines = Trace::shared().capturedLines();
        return std::any_of(lines.begin(), lines.end(), [&](auto& line) { return line.find(text) != std::string::npos; });
    }

    std::shared_ptr<Desktop> desktop = Desktop::makeDefault();
    std::shared_ptr<KeynoteSimulation> keynote = std::make_shared<KeynoteSimulation>();
    std::shared_ptr<SimulatedApplication> finder = std::make_shared<SimulatedApplication>("com.apple.finder", "Finder");
};

TEST_F(ScriptingBridgeTest, OnlyRunningScriptableApplicationsOpen) {
    EXPECT_TRUE(openKeynote());
    EXPECT_FALSE(ScriptingApplication::withProcessIdentifier(finder->processIdentifier()));
    EXPECT_FALSE(ScriptingApplication::withProcessIdentifier(::getpid()));
    EXPECT_FALSE(ScriptingApplication::withProcessIdentifier(4242));
    keynote->terminate();
    EXPECT_FALSE(openKeynote());
}

TEST_F(ScriptingBridgeTest, KeynoteReadPathGivesTheShownSlideItsNotesAndTheFile) {
    keynote->startSlideShow(0, 2);
    auto app = openKeynote();
    ASSERT_TRUE(app);
    EXPECT_EQ(app->property("name").stringValue(), "Keynote");
    EXPECT_EQ(app->property("version").stringValue(), "13.1");
    auto document = playingDocument(*app);
    ASSERT_TRUE(document);
    ASSERT_TRUE(document->respondsTo("file"));
    EXPECT_EQ(document->property("file").urlValue(), Url::fileUrl("/Users/me/Deck.key"));
    ASSERT_TRUE(document->respondsTo("currentSlide"));
    auto slide = document->objectProperty("currentSlide");
    ASSERT_TRUE(slide);
    EXPECT_EQ(slide->property("slideNumber").intValue(), 2);
    ASSERT_TRUE(slide->respondsTo("presenterNotes"));
    auto notes = slide->objectProperty("presenterNotes");
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->get().stringValue(), "Poll <vlm>abc123</vlm>");
}

TEST_F(ScriptingBridgeTest, NoPlayingDocumentWithoutAShow) {
    auto app = openKeynote();
    EXPECT_EQ(app->property("playing").boolValue(), false);
    EXPECT_FALSE(playingDocument(*app));
}

TEST_F(ScriptingBridgeTest, ADeletedSlideStillRespondsButReadsEmpty) {
    keynote->startSlideShow(0, 2);
    auto app = openKeynote();
    auto slide = playingDocument(*app)->objectProperty("currentSlide");
    auto notes = slide->objectProperty("presenterNotes");
    ASSERT_TRUE(keynote->deleteSlide(0, 2));

    EXPECT_TRUE(slide->respondsTo("slideNumber"));
    EXPECT_EQ(slide->property("slideNumber"), Value(0));
    EXPECT_TRUE(slide->property("presenterNotes").isNull());
    EXPECT_TRUE(slide->get().isNull());
    EXPECT_TRUE(notes->get().isNull());
    EXPECT_EQ(notes->getText(), nullptr);
    // The document's current slide is now another, living one.
    auto current = playingDocument(*app)->objectProperty("currentSlide");
    EXPECT_EQ(current->property("slideNumber").intValue(), 2);
    EXPECT_EQ(current->objectProperty("presenterNotes")->get().stringValue(), "");
    ASSERT_NE(current->objectProperty("presenterNotes")->getText(), nullptr);
    EXPECT_EQ(*current->objectProperty("presenterNotes")->getText(), "");
    EXPECT_EQ(current->getText(), nullptr) << "a slide is no text";
}

TEST_F(ScriptingBridgeTest, AQuitApplicationReadsEmptyAndIgnoresCommands) {
    keynote->startSlideShow(0, 1);
    auto app = openKeynote();
    auto document = playingDocument(*app);
    keynote->clearReceivedCommands();
    keynote->terminate();

    EXPECT_FALSE(app->isRunning());
    EXPECT_TRUE(app->respondsTo("showNext"));
    EXPECT_TRUE(app->property("name").isNull());
    EXPECT_EQ(app->property("playing"), Value(false));
    EXPECT_TRUE(app->elements("windows").empty());
    EXPECT_TRUE(document->property("currentSlide").isNull());
    EXPECT_TRUE(app->send("showNext").isNull());
    document->send("stop");
    EXPECT_TRUE(keynote->receivedCommands().empty());
}

TEST_F(ScriptingBridgeTest, HiddenMembersDoNotRespond) {
    keynote->startSlideShow(0, 1);
    keynote->hideMember("slideNumber");
    keynote->hideMember("version");
    auto app = openKeynote();
    EXPECT_FALSE(app->respondsTo("version"));
    EXPECT_TRUE(app->property("version").isNull());
    EXPECT_TRUE(app->respondsTo("name"));
    auto slide = playingDocument(*app)->objectProperty("currentSlide");
    EXPECT_FALSE(slide->respondsTo("slideNumber"));
    EXPECT_TRUE(slide->property("slideNumber").isNull());
    keynote->unhideMember("slideNumber");
    EXPECT_EQ(slide->property("slideNumber").intValue(), 1);
}

TEST_F(ScriptingBridgeTest, CommandsMoveTheShowAndAreRecordedAndTraced) {
    keynote->startSlideShow(0, 1);
    desktop->activate(::getpid());
    auto app = openKeynote();
    app->activate();
    EXPECT_TRUE(keynote->isActive());
    app->send("showNext");
    EXPECT_EQ(keynote->currentSlideNumber(), 2);
    app->send("showPrevious");
    EXPECT_EQ(keynote->currentSlideNumber(), 1);
    EXPECT_TRUE(app->send("jump").isNull());
    playingDocument(*app)->send("stop");
    EXPECT_FALSE(keynote->isPlaying());

    EXPECT_EQ(keynote->receivedCommands(), (std::vector<std::string>{"activate", "showNext", "showPrevious", "stop"}));
    EXPECT_TRUE(traced("keynote: showNext"));
    EXPECT_TRUE(traced("keynote: stop"));
}

class PowerPointBridgeTest : public ScriptingBridgeTest {
protected:
    void SetUp() override {
        ScriptingBridgeTest::SetUp();
        SimulatedSlide twoShapes{"", {}, {std::string("first "), std::nullopt, std::string("second")}};
        powerPoint->open({"Sales.pptx", std::nullopt, {{"Intro", {}, {}}, twoShapes, {"", {}, {}}}});
        desktop->addApplication(powerPoint);
    }

    ObjectPtr slideShowView() {
        auto app = ScriptingApplication::withProcessIdentifier(powerPoint->processIdentifier());
        auto presentation = app->objectProperty("activePresentation");
        if (!presentation || !presentation->respondsTo("slideShowWindow")) return nullptr;
        auto window = presentation->objectProperty("slideShowWindow");
        return window ? window->objectProperty("slideshowView") : nullptr;
    }

    // The notes as the PowerPoint source compiles them: every shape's text where the frame has text.
    static std::string notesOf(const ObjectPtr& slide) {
        std::string notes;
        for (const auto& shape : slide->objectProperty("notesPage")->elements("shapes")) {
            auto frame = shape->objectProperty("textFrame");
            auto content = frame->objectProperty("textRange")->property("content").stringValue();
            if (frame->property("hasText").boolValue() == true) notes += content.value_or("");
        }
        return notes;
    }

    std::shared_ptr<PowerPointSimulation> powerPoint = std::make_shared<PowerPointSimulation>();
};

TEST_F(PowerPointBridgeTest, SlideAndNotesPageShapesFollowTheSlideShowView) {
    powerPoint->startSlideShow(0, 1);
    auto app = ScriptingApplication::withProcessIdentifier(powerPoint->processIdentifier());
    EXPECT_EQ(app->property("name").stringValue(), "Microsoft PowerPoint");
    EXPECT_EQ(app->objectProperty("activePresentation")->property("path").stringValue(), "");  // never saved

    auto view = slideShowView();
    ASSERT_TRUE(view);
    auto slide = view->objectProperty("slide");
    EXPECT_EQ(slide->property("slideNumber").intValue(), 1);
    auto shapes = slide->objectProperty("notesPage")->elements("shapes");
    ASSERT_EQ(shapes.size(), 2u);  // slide image, then the notes body
    EXPECT_EQ(shapes[0]->objectProperty("textFrame")->property("hasText"), Value(false));
    EXPECT_EQ(notesOf(slide), "Intro");
    // The shared texts read as property() and get() do: a shape without text gives the empty text.
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        auto range = shapes[i]->objectProperty("textFrame")->objectProperty("textRange");
        ASSERT_NE(range->textProperty("content"), nullptr);
        EXPECT_EQ(*range->textProperty("content"), range->property("content").stringValue());
        ASSERT_NE(range->getText(), nullptr);
        EXPECT_EQ(*range->getText(), range->get().stringValue());
    }
    powerPoint->hideMember("content");
    EXPECT_EQ(shapes[1]->objectProperty("textFrame")->objectProperty("textRange")->textProperty("content"), nullptr);
    powerPoint->unhideMember("content");

    view->send("goToNextSlide");
    EXPECT_EQ(notesOf(view->objectProperty("slide")), "first second");
    EXPECT_TRUE(slide->objectProperty("notesPage")->respondsTo("slideNumber"));
    EXPECT_EQ(slide->objectProperty("notesPage")->property("slideNumber").intValue(), 1);
}

TEST_F(PowerPointBridgeTest, AnEndedShowsViewReadsEmptyAndIgnoresCommandsEvenAfterANewStart) {
    powerPoint->startSlideShow(0, 1);
    auto view = slideShowView();
    ASSERT_TRUE(view);
    view->send("exitSlideShow");
    EXPECT_FALSE(powerPoint->isPlaying());
    EXPECT_FALSE(slideShowView());

    EXPECT_TRUE(view->respondsTo("goToNextSlide"));
    EXPECT_TRUE(view->property("slide").isNull());
    powerPoint->startSlideShow(0, 1);
    view->send("goToNextSlide");
    EXPECT_EQ(powerPoint->currentSlideNumber(), 1);
    slideShowView()->send("goToNextSlide");
    EXPECT_EQ(powerPoint->currentSlideNumber(), 2);
    EXPECT_EQ(powerPoint->receivedCommands(), (std::vector<std::string>{"exitSlideShow", "goToNextSlide"}));
}

// Slide reading runs on the monitor's queue while the show changes on the main thread.
TEST_F(ScriptingBridgeTest, ReadingWhileTheModelChangesIsSafe) {
    keynote->startSlideShow(0, 1);
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done.load()) {
            auto app = openKeynote();
            if (!app) continue;
            app->activate();
            auto document = playingDocument(*app);
            if (!document) continue;
            auto slide = document->objectProperty("currentSlide");
            if (!slide) continue;
            const auto number = slide->property("slideNumber").intValue().value_or(-1);
            EXPECT_GE(number, 0);
            EXPECT_LE(number, 4);
            if (auto notes = slide->objectProperty("presenterNotes")) notes->get();
        }
    });
    for (int round = 0; round < 200; ++round) {
        keynote->showNext();
        keynote->setNotes(0, 1, "round " + std::to_string(round));
        desktop->activate(::getpid());
        keynote->showPrevious();
        if (round % 50 == 0) {
            keynote->stopSlideShow();
            keynote->startSlideShow(0, 1);
        }
    }
    done = true;
    reader.join();
}

}  // namespace
}  // namespace platform

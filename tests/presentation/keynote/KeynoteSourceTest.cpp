/*
 * Tests the scripted-application presentation source against a fake object graph: an application
 * with two windows, each pointing at a document, and the last window's document showing slide 7
 * with notes. Each source is built with a lookup from process id to scripting application and a
 * FakeHost for logging. The tests cover how a slide is read, how missing or empty properties are
 * handled, the command order for next, previous and end, and the fixed identity, metadata and
 * reference picture of the source.
 */
#include "framework/presentation/keynote/KeynoteSource.h"
#include "tests/presentation/FakeActiveApplication.h"
#include "tests/presentation/MonitorDoubles.h"
#include "tests/support/FakeScriptingObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

using testing::FakeActiveApplication;
using testing::FakeHost;
using testing::FakeScriptingApplication;
using testing::FakeScriptingObject;

// Keynote playing a deck: two windows, the last one's document shows slide 7 with notes.
class KeynoteSourceTest : public ::testing::Test {
protected:
    // The notes object resolves to text, so notes are read through resolution rather than as a
    // plain property. Both documents accept "stop", which lets the tests prove that only the last
    // window's document gets it.
    void SetUp() override {
        notes->members().setResolved("Ask <vlm>abc</vlm>");
        slideObject->set("slideNumber", 7).set("presenterNotes", notes);
        document->set("file", *platform::Url::parse("file:///Users/me/Deck.key"))
            .set("currentSlide", slideObject)
            .addCommand("stop");
        otherDocument->set("currentSlide", FakeScriptingObject::make()).addCommand("stop");
        firstWindow->set("document", otherDocument);
        lastWindow->set("document", document);
        // The application reports itself as playing and accepts next and previous. The windows
        // element list puts the document with slide 7 last.
        keynote->set("name", "Keynote").set("version", "13.1").set("playing", true).addCommand("showNext").addCommand(
            "showPrevious");
        keynote->members().setElements("windows", {firstWindow, lastWindow});
    }

    KeynoteSource source() {
        // The lookup returns the scripting application only for process 77. Any other id gets
        // nullptr, which the other-process and no-scripting tests rely on.
        return KeynoteSource(nullptr, [this](pid_t pid) { return pid == 77 ? keynote : nullptr; }, host);
    }

    std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
    std::shared_ptr<FakeScriptingApplication> keynote = FakeScriptingApplication::make();
    std::shared_ptr<FakeScriptingObject> firstWindow = FakeScriptingObject::make();
    std::shared_ptr<FakeScriptingObject> lastWindow = FakeScriptingObject::make();
    std::shared_ptr<FakeScriptingObject> document = FakeScriptingObject::make();
    std::shared_ptr<FakeScriptingObject> otherDocument = FakeScriptingObject::make();
    std::shared_ptr<FakeScriptingObject> slideObject = FakeScriptingObject::make();
    std::shared_ptr<FakeScriptingObject> notes = FakeScriptingObject::make();
    // Process 77 matches the lookup, so this is the application the source can script.
    FakeActiveApplication running{77};
};

TEST_F(KeynoteSourceTest, ReadsTheLastWindowsPlayingDocument) {
    auto slide = source().slide(running);
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->number(), 7);
    EXPECT_EQ(slide->notes(), "Ask <vlm>abc</vlm>");
    EXPECT_EQ(slide->presentationDetails()->url()->absoluteString(), "file:///Users/me/Deck.key");
    EXPECT_EQ(slide->source()->identifier(), SlideSourceId::pid(77));
    ASSERT_NE(slide->source()->details(), nullptr);
    EXPECT_EQ(slide->source()->details()->description(), "Keynote 13.1");
    // Reading sends exactly one "activate" to the application and nothing else.
    EXPECT_EQ(keynote->sentCommands(), std::vector<std::string>{"activate"}) << "reading keeps Keynote in front";
}

// Playing false and playing absent both give no slide. No command is sent in either case, so the
// playing check comes before activation.
TEST_F(KeynoteSourceTest, NoSlideWhileNoShowIsPlaying) {
    keynote->set("playing", false);
    EXPECT_EQ(source().slide(running), nullptr);
    keynote->members().remove("playing");
    EXPECT_EQ(source().slide(running), nullptr);
    EXPECT_TRUE(keynote->sentCommands().empty());
}

// An empty window list, a null last element, or an application that is not running each give no
// slide. The windows are restored before setRunning, so the last check tests running alone.
TEST_F(KeynoteSourceTest, NoSlideWithoutWindowsOrWhenNotRunning) {
    keynote->members().setElements("windows", {});
    EXPECT_EQ(source().slide(running), nullptr);
    keynote->members().setElements("windows", {firstWindow, nullptr});
    EXPECT_EQ(source().slide(running), nullptr) << "the last element is no window";
    keynote->members().setElements("windows", {firstWindow, lastWindow});
    keynote->setRunning(false);
    EXPECT_EQ(source().slide(running), nullptr);
}

TEST_F(KeynoteSourceTest, NoSlideForAnotherProcess) {
    FakeActiveApplication other{78};
    EXPECT_EQ(source().slide(other), nullptr);
}

// A file that is absent and one set to an empty Value both still give a slide, only without a URL.
TEST_F(KeynoteSourceTest, MissingFileStillGivesTheSlide) {
    document->members().remove("file");
    auto slide = source().slide(running);
    ASSERT_NE(slide, nullptr);
    EXPECT_FALSE(slide->presentationDetails()->url());
    document->set("file", platform::Value());
    slide = source().slide(running);
    ASSERT_NE(slide, nullptr);
    EXPECT_FALSE(slide->presentationDetails()->url());
}

// Notes that resolve to an empty Value and a missing notes property both read as "".
TEST_F(KeynoteSourceTest, MissingNotesReadAsEmptyText) {
    notes->members().setResolved(platform::Value());
    auto slide = source().slide(running);
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->notes(), "");
    slideObject->members().remove("presenterNotes");
    slide = source().slide(running);
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->notes(), "");
}

// With no version the slide's source has null details, yet the slide itself is still returned.
TEST_F(KeynoteSourceTest, MissingVersionLeavesNoDetails) {
    keynote->members().remove("version");
    auto slide = source().slide(running);
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->source()->details(), nullptr);
}

TEST_F(KeynoteSourceTest, SlideWithoutNumberIsNoSlide) {
    slideObject->members().remove("slideNumber");
    EXPECT_EQ(source().slide(running), nullptr);
}

TEST_F(KeynoteSourceTest, NoCurrentSlideIsNoSlide) {
    document->members().remove("currentSlide");
    EXPECT_EQ(source().slide(running), nullptr);
}

// The log line is written even though the application lacks showNext, and "activate" is still
// sent.
TEST_F(KeynoteSourceTest, NextLogsEvenWithoutTheCommand) {
    keynote->members().remove("showNext");
    source().showNextSlide(running);
    EXPECT_EQ(host->recordingLogger->messages(), std::vector<std::string>{"triggering next slide"});
    EXPECT_EQ(keynote->sentCommands(), std::vector<std::string>{"activate"});
}

TEST_F(KeynoteSourceTest, CommandsActivateFirst) {
    source().showNextSlide(running);
    source().showPreviousSlide(running);
    EXPECT_EQ(keynote->sentCommands(), (std::vector<std::string>{"activate", "showNext", "activate", "showPrevious"}));
    // Each command is preceded by its own activate, but only next writes a log line; previous
    // writes none.
    EXPECT_EQ(host->recordingLogger->messages(), std::vector<std::string>{"triggering next slide"});
}

// End sends "stop" only to the last window's document. Once not playing, it sends no second stop
// but still activates, so activation happens before the playing check.
TEST_F(KeynoteSourceTest, EndStopsTheLastWindowsDocumentOnlyWhilePlaying) {
    source().endSlideShow(running);
    EXPECT_EQ(document->sentCommands(), std::vector<std::string>{"stop"});
    EXPECT_TRUE(otherDocument->sentCommands().empty());

    keynote->set("playing", false);
    source().endSlideShow(running);
    EXPECT_EQ(document->sentCommands(), std::vector<std::string>{"stop"});
    EXPECT_EQ(keynote->sentCommands(), (std::vector<std::string>{"activate", "activate"})) << "activate comes first";
}

// Process 99 has no scripting application, so no log line is written even for next. The lookup
// therefore fails before anything is logged.
TEST_F(KeynoteSourceTest, ProcessWithoutScriptingGetsNothing) {
    FakeActiveApplication gone{99};
    source().showNextSlide(gone);
    source().endSlideShow(gone);
    EXPECT_TRUE(host->recordingLogger->messages().empty());
}

// The reference picture is the one the default classification compares against, made once.
TEST(KeynoteSourceIdentity, ReferencePictureIsTheBundledOneMadeOnce) {
    // Pointer equality shows that repeated calls return the same image object, the bundled
    // picture's image.
    const auto picture = KeynoteSource::previewViewCGImage();
    EXPECT_EQ(picture, KeynoteSource::previewViewCGImage());
    EXPECT_EQ(picture, KeynotePresenterViewPicture::bundled()->image());
}

TEST(KeynoteSourceIdentity, MetadataAndOpenPresentations) {
    // Built without a host, with a lookup that never finds an application, to read only the fixed
    // identity and the comparer.
    KeynoteSource source(nullptr, [](pid_t) { return nullptr; });
    EXPECT_EQ(source.metadata().identifier, "com.apple.iWork.Keynote");
    EXPECT_TRUE(source.openPresentations().empty());
    EXPECT_NE(source.presentationViewImageComparer(), nullptr);
}

} // namespace
} // namespace velmora

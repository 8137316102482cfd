/*
 * Builds a graph of fake scripting objects (application, active presentation, slide show window,
 * view, slide, notes page, shapes) and checks how PowerPointSource reads a slide from it: number,
 * notes joined from text shapes, file URL of the presentation path, and source identity. It also
 * checks that each broken link or a stopped application yields no slide, and that navigation sends
 * "activate" to the application and then the command to the view. Further tables cover how
 * PowerPointNotesCompiler and PowerPointShapeParser treat shapes, and how window titles are
 * classified.
 */
#include "framework/presentation/powerpoint/PowerPointNotesCompiler.h"
#include "framework/presentation/powerpoint/PowerPointShapeParser.h"
#include "framework/presentation/powerpoint/PowerPointSource.h"
#include "tests/presentation/FakeActiveApplication.h"
#include "tests/support/FakeScriptingObject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace velmora {
namespace {

using testing::FakeActiveApplication;
using testing::FakeScriptingApplication;
using testing::FakeScriptingObject;

// A missing content is stored as a null value, not left out, so the parser sees the member with no
// text.
std::shared_ptr<FakeScriptingObject> makeShape(std::optional<std::string> content, bool hasText) {
    auto range = FakeScriptingObject::make();
    if (content) range->set("content", *content);
    else range->set("content", platform::Value());
    auto frame = FakeScriptingObject::make();
    frame->set("textRange", range).set("hasText", hasText);
    auto shape = FakeScriptingObject::make();
    shape->set("textFrame", frame);
    return shape;
}

class PowerPointSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The two texts join without a separator into "Ask <vlm>abc</vlm>", so a tag split across
        // shapes still ends up whole in the notes.
        notesPage->members().setElements("shapes", {makeShape("Ask <vlm>", true), makeShape("abc</vlm>", true)});
        slideObject->set("notesPage", notesPage).set("slideNumber", 5);
        // The view gets the three commands the navigation test expects to see sent to it.
        view->set("slide", slideObject).addCommand("goToNextSlide").addCommand("goToPreviousSlide").addCommand(
            "exitSlideShow");
        window->set("slideshowView", view);
        presentation->set("path", "/Users/me/Deck.pptx").set("slideShowWindow", window);
        powerPoint->set("name", "Microsoft PowerPoint").set("version", "16.9").set("activePresentation", presentation);
    }

    PowerPointSource source() {
        // The lookup yields the fake application only for pid 55, the pid of `running`; any other
        // pid gets null.
        return PowerPointSource(nullptr, [this](pid_t pid) { return pid == 55 ? powerPoint : nullptr; });
    }

    std::shared_ptr<FakeScriptingApplication> powerPoint = FakeScriptingApplication::make();
    std::shared_ptr<FakeScriptingObject> presentation = FakeScriptingObject::make();
    std::shared_ptr<FakeScriptingObject> window = FakeScriptingObject::make();
    std::shared_ptr<FakeScriptingObject> view = FakeScriptingObject::make();
    std::shared_ptr<FakeScriptingObject> slideObject = FakeScriptingObject::make();
    std::shared_ptr<FakeScriptingObject> notesPage = FakeScriptingObject::make();
    FakeActiveApplication running{55};
};

TEST_F(PowerPointSourceTest, ReadsTheSlideWithItsJoinedNotes) {
    auto slide = source().slide(running);
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->number(), 5);
    EXPECT_EQ(slide->notes(), "Ask <vlm>abc</vlm>");
    EXPECT_EQ(slide->presentationDetails()->url()->absoluteString(), "file:///Users/me/Deck.pptx");
    EXPECT_EQ(slide->source()->identifier(), SlideSourceId::pid(55));
    EXPECT_EQ(slide->source()->details()->description(), "Microsoft PowerPoint 16.9");
    // Reading a slide only queries the graph; the application must not be told to activate.
    EXPECT_TRUE(powerPoint->sentCommands().empty()) << "reading sends no activate";
}

struct NumberCase {
    platform::Value number;
    std::optional<std::int64_t> expected;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.number.description(); }

class PowerPointSlideNumberTable : public PowerPointSourceTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(PowerPointSlideNumberTable, NumbersBelowOneAreNoSlide) {
    // Replaces the fixture's number 5 with the case value.
    slideObject->set("slideNumber", GetParam().number);
    auto slide = source().slide(running);
    if (!GetParam().expected) {
        EXPECT_EQ(slide, nullptr);
    } else {
        ASSERT_NE(slide, nullptr);
        EXPECT_EQ(slide->number(), *GetParam().expected);
    }
}

// 1 and above are kept as is; 0, negatives and a null value give no slide.
INSTANTIATE_TEST_SUITE_P(Numbers, PowerPointSlideNumberTable,
                         ::testing::Values(NumberCase{1, 1}, NumberCase{12, 12}, NumberCase{0, std::nullopt},
                                           NumberCase{-3, std::nullopt}, NumberCase{platform::Value(), std::nullopt}));

TEST_F(PowerPointSourceTest, EveryMissingLinkMeansNoSlide) {
    const std::vector<std::pair<std::shared_ptr<FakeScriptingObject>, std::string>> links{
        {presentation, "path"},   {presentation, "slideShowWindow"}, {window, "slideshowView"}, {view, "slide"},
        {slideObject, "notesPage"}, {notesPage, "shapes"},           {slideObject, "slideNumber"}};
    // SetUp runs before each removal to re-set every member on the same objects, so only one link
    // is missing per round.
    for (const auto& [object, member] : links) {
        SetUp();
        object->members().remove(member);
        // The member name is streamed so a failure shows which link was broken.
        EXPECT_EQ(source().slide(running), nullptr) << member;
    }
    SetUp();
    powerPoint->members().remove("activePresentation");
    EXPECT_EQ(source().slide(running), nullptr);
    SetUp();
    // Even with the whole graph intact, an application that is not running gives no slide.
    powerPoint->setRunning(false);
    EXPECT_EQ(source().slide(running), nullptr);
}

struct PathCase {
    const char* name;
    platform::Value path;
    // The expected URL text; none: the current directory's file URL.
    std::optional<std::string> url;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class PowerPointPathTable : public PowerPointSourceTest, public ::testing::WithParamInterface<PathCase> {};

// An absent or empty path is no reason to lose the slide; it reads as the empty text, whose file
// URL is the current directory's.
TEST_P(PowerPointPathTable, EveryPathGivesTheSlideWithItsFileUrl) {
    presentation->set("path", GetParam().path);
    auto slide = source().slide(running);
    ASSERT_NE(slide, nullptr);
    ASSERT_NE(slide->presentationDetails(), nullptr);
    ASSERT_TRUE(slide->presentationDetails()->url());
    // With no expected text, the path reads as empty and the URL is the current directory's file
    // URL with a trailing slash; a non-text path behaves the same way.
    const std::string expected = GetParam().url.value_or("file://" + std::filesystem::current_path().string() + "/");
    EXPECT_EQ(slide->presentationDetails()->url()->absoluteString(), expected);
    EXPECT_EQ(slide->number(), 5);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PowerPointPathTable,
    ::testing::Values(PathCase{"absolute", "/Users/me/Deck.pptx", "file:///Users/me/Deck.pptx"},
                      PathCase{"withSpace", "/Users/me/My Deck.pptx", "file:///Users/me/My%20Deck.pptx"},
                      PathCase{"empty", "", std::nullopt}, PathCase{"absent", platform::Value(), std::nullopt},
                      PathCase{"notText", platform::Value(3), std::nullopt}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(PowerPointSourceTest, FramesWithoutTextGiveEmptyNotes) {
    // Every shape has hasText false, so no text is joined, yet the slide itself is still returned.
    notesPage->members().setElements("shapes", {makeShape("hidden", false), makeShape("also hidden", false)});
    auto slide = source().slide(running);
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->notes(), "");
}

TEST_F(PowerPointSourceTest, CommandsGoToTheSlideShowView) {
    source().showNextSlide(running);
    source().showPreviousSlide(running);
    source().endSlideShow(running);
    EXPECT_EQ(view->sentCommands(), (std::vector<std::string>{"goToNextSlide", "goToPreviousSlide", "exitSlideShow"}));
    // Each of the three commands is preceded by an activation of the application.
    EXPECT_EQ(powerPoint->sentCommands(), (std::vector<std::string>{"activate", "activate", "activate"}));

    window->members().remove("slideshowView");
    source().showNextSlide(running);
    // Once the view link is gone, no command reaches the view; the count stays at the three sent
    // above.
    EXPECT_EQ(view->sentCommands().size(), 3u);
}

TEST(PowerPointNotesCompiler, JoinsShapesWithoutSeparatorAndSkipsNonShapes) {
    PowerPointNotesCompiler compiler;
    auto noFrame = FakeScriptingObject::make();
    // The null entry and the frameless object are skipped, and so is the shape without text. The
    // remaining texts are joined as they are, keeping the leading space and the newline.
    EXPECT_EQ(compiler.compileNotes({makeShape("one", true), nullptr, noFrame, makeShape(" two\n", true),
                                     makeShape("hidden", false)}),
              "one two\n");
    EXPECT_EQ(compiler.compileNotes({}), "");
}

TEST(PowerPointShapeParser, NeedsEveryMemberAndReadsHasTextLast) {
    PowerPointShapeParser parser;
    EXPECT_EQ(parser.text(*makeShape("text", true)), std::optional<std::string>("text"));
    // A null content with hasText true reads as the empty text rather than no text.
    EXPECT_EQ(parser.text(*makeShape(std::nullopt, true)), std::optional<std::string>(""));
    EXPECT_EQ(parser.text(*makeShape("text", false)), std::nullopt);

    auto shape = makeShape("text", true);
    // objectProperty returns the base type, so a downcast is needed to reach members() and remove
    // one.
    auto frame = shape->objectProperty("textFrame");
    std::dynamic_pointer_cast<FakeScriptingObject>(frame)->members().remove("hasText");
    EXPECT_EQ(parser.text(*shape), std::nullopt);

    auto rangeless = makeShape("text", true);
    std::dynamic_pointer_cast<FakeScriptingObject>(rangeless->objectProperty("textFrame"))->members().remove("textRange");
    EXPECT_EQ(parser.text(*rangeless), std::nullopt);
}

// Only the title matters to classification; the geometry and numbers are zero.
class NamedWindow final : public ApplicationWindowProtocol {
public:
    explicit NamedWindow(std::string name) : name_(std::move(name)) {}
    platform::Rect bounds() const override { return {}; }
    std::int64_t layer() const override { return 0; }
    const std::string& name() const override { return name_; }
    std::int64_t number() const override { return 0; }

private:
    std::string name_;
};

struct ClassificationCase {
    const char* label;
    std::vector<std::string> names;
    std::vector<std::pair<std::string, WindowClassification>> expected;
};

void PrintTo(const ClassificationCase& c, std::ostream* os) { *os << c.label; }

class PowerPointClassificationTable : public ::testing::TestWithParam<ClassificationCase> {};

TEST_P(PowerPointClassificationTable, FirstSlideShowWindowIsThePresentationView) {
    ApplicationWindows windows;
    for (const auto& name : GetParam().names) windows.push_back(std::make_shared<NamedWindow>(name));
    // The application lookup returns null for every pid; classifying needs only the windows.
    const auto classified = PowerPointSource(nullptr, [](pid_t) { return nullptr; }).classifyWindows(windows);
    std::vector<std::pair<std::string, WindowClassification>> actual;
    for (const auto& entry : classified) actual.emplace_back(entry.window->name(), entry.classification);
    EXPECT_EQ(actual, GetParam().expected);
}

// In these cases, windows before the first title containing "Slide Show" (matched
// case-sensitively) are left out of the result. The first match becomes the presentation view, and
// every later window becomes a non-presentation view.
INSTANTIATE_TEST_SUITE_P(
    Titles, PowerPointClassificationTable,
    ::testing::Values(
        ClassificationCase{"SlideShowInTheMiddle",
                           {"Deck.pptx", "PowerPoint Slide Show - [Deck]", "Presenter View - [Deck]"},
                           {{"PowerPoint Slide Show - [Deck]", WindowClassification::presentationView},
                            {"Presenter View - [Deck]", WindowClassification::nonPresentationView}}},
        ClassificationCase{"NoSlideShow", {"Deck.pptx", "Notes"}, {}},
        ClassificationCase{"LowerCaseDoesNotMatch", {"powerpoint slide show"}, {}},
        ClassificationCase{"SecondSlideShowIsNonPresentation",
                           {"Slide Show A", "Slide Show B"},
                           {{"Slide Show A", WindowClassification::presentationView},
                            {"Slide Show B", WindowClassification::nonPresentationView}}},
        ClassificationCase{"NoWindows", {}, {}}),
    [](const ::testing::TestParamInfo<ClassificationCase>& testCase) { return std::string(testCase.param.label); });

} // namespace
} // namespace velmora

/*
 * Tests loading interface descriptions from JSON. A Storyboard, parsed from text or from a
 * bundle's resources, instantiates scenes by name and builds each object through the
 * InterfaceClassRegistry. The test classes register their factories in SetUp, before any
 * storyboard is read. The shared JSON holds three scenes: a window controller whose window embeds
 * a content controller with an outlet, a controller whose view is made only on first use, and a
 * scene naming an unregistered class. The tests check the built object graph, lazy loading, and
 * the null results that bad scenes, bad text and absent files give.
 */
#include "platform/appkit/Storyboard.h"

#include "AppkitTestEnvironment.h"
#include "TestBundle.h"
#include "platform/appkit/InterfaceClassRegistry.h"
#include "platform/appkit/View.h"
#include "platform/appkit/ViewController.h"
#include "platform/appkit/Window.h"
#include "platform/appkit/WindowController.h"
#include "platform/foundation/Bundle.h"

#include <gmock/gmock.h>

#include <fstream>

namespace platform::testing {
namespace {

// A labelled view, as a control class of the framework would register itself.
class Label : public View {
public:
    // Holds the text given by the registered factory, which reads it from the scene's "text"
    // attribute and defaults to empty.
    explicit Label(std::string labelText) : text(std::move(labelText)) {}
    std::string text;
};

class NotesController : public ViewController {
public:
    // Accepts only the "notesField" name. A connected object that is not a Label leaves the weak
    // pointer empty, yet the name still counts as accepted.
    bool setOutlet(const std::string& name, const std::shared_ptr<Object>& object) override {
        if (name == "notesField") notesField = std::dynamic_pointer_cast<Label>(object);
        return name == "notesField";
    }
    // Snapshots the outlet's text at load time, so a test can tell whether outlets were connected
    // before viewDidLoad ran.
    void viewDidLoad() override { notesAtLoad = notesField.lock() ? notesField.lock()->text : "(not connected)"; }
    // Weak, so the label stays owned by the view hierarchy and the controller does not keep it
    // alive.
    std::weak_ptr<Label> notesField;
    std::string notesAtLoad;
};

class NotesWindow : public Window {
public:
    // Default constructible so registerDefaultConstructible can build it; the first test expects
    // the scene's frame on the window rather than this empty one.
    NotesWindow() : Window(Rect(), Window::borderlessStyle) {}
};

constexpr const char* storyboardJson = R"({
  "initialController": "Presenter",
  "scenes": {
    "Presenter": {
      "class": "WindowController",
      "window": {
        "class": "NotesWindow", "frame": [10, 20, 300, 200], "styleMask": 0, "level": 3, "title": "Notes",
        "contentViewController": {
          "class": "NotesController",
          "view": { "class": "View", "frame": [0, 0, 300, 200],
                    "subviews": [ { "class": "Label", "id": "notes", "text": "initial notes", "frame": [0, 0, 300, 50] } ] },
          "outlets": { "notesField": "notes" }
        }
      }
    },
    "Lazy": {
      "class": "NotesController",
      "view": { "class": "View", "subviews": [ { "class": "Label", "id": "n", "text": "lazy" } ] },
      "outlets": { "notesField": "n", "missing": "nowhere" }
    },
    "Unknown": { "class": "NoSuchClass" }
  }
})";

class StoryboardTest : public AppkitTest {
protected:
    void SetUp() override {
        AppkitTest::SetUp();
        // Registration follows the base SetUp in every test, so each storyboard lookup below finds
        // these names. Label needs a custom factory because its constructor takes the text.
        InterfaceClassRegistry::registerDefaultConstructible<NotesController>("NotesController");
        InterfaceClassRegistry::registerDefaultConstructible<NotesWindow>("NotesWindow");
        InterfaceClassRegistry::registerClass("Label", [](const Dictionary& attributes) -> std::shared_ptr<Object> {
            return std::make_shared<Label>(attributes.get("text").stringValue().value_or(""));
        });
    }
};

TEST_F(StoryboardTest, InitialWindowControllerComesWithItsWindowAndConnectedContent) {
    auto storyboard = Storyboard::fromJson(storyboardJson, "Presenter");
    ASSERT_TRUE(storyboard);
    auto controller = std::dynamic_pointer_cast<WindowController>(storyboard->instantiateInitialController());
    ASSERT_TRUE(controller);
    auto window = std::dynamic_pointer_cast<NotesWindow>(controller->window());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowController(), controller);
    EXPECT_EQ(window->frame(), Rect(10, 20, 300, 200));
    EXPECT_EQ(window->level(), 3);
    EXPECT_EQ(window->title(), "Notes");
    EXPECT_EQ(window->styleMask(), Window::borderlessStyle);
    auto content = std::dynamic_pointer_cast<NotesController>(window->contentViewController());
    ASSERT_TRUE(content);
    EXPECT_EQ(content->notesAtLoad, "initial notes");  // outlets connected before viewDidLoad
    EXPECT_EQ(window->contentView(), content->view());
    ASSERT_EQ(content->view()->subviews().size(), 1u);
    EXPECT_EQ(content->view()->subviews()[0], content->notesField.lock());
}

TEST_F(StoryboardTest, ViewIsMadeOnFirstUseAndEachInstantiationIsNew) {
    auto storyboard = Storyboard::fromJson(storyboardJson);
    auto first = std::dynamic_pointer_cast<NotesController>(storyboard->instantiateController("Lazy"));
    ASSERT_TRUE(first);
    // Instantiation alone neither loads the view nor connects outlets. Asking for view() below
    // does both, and the unknown "missing" outlet does not stop the load.
    EXPECT_FALSE(first->isViewLoaded());
    EXPECT_TRUE(first->notesField.expired());
    ASSERT_TRUE(first->view());
    EXPECT_EQ(first->notesAtLoad, "lazy");
    auto second = storyboard->instantiateController("Lazy");
    // Each instantiation builds a fresh controller rather than returning a cached one.
    EXPECT_NE(second, first);
}

TEST_F(StoryboardTest, MissingScenesClassesAndFilesGiveNothing) {
    auto storyboard = Storyboard::fromJson(storyboardJson);
    // An absent scene name and a scene whose class was never registered both give null.
    EXPECT_EQ(storyboard->instantiateController("Nowhere"), nullptr);
    EXPECT_EQ(storyboard->instantiateController("Unknown"), nullptr);
    // Valid JSON that is not an object is rejected, just like unparsable text.
    EXPECT_EQ(Storyboard::fromJson("not json"), nullptr);
    EXPECT_EQ(Storyboard::fromJson("[1, 2]"), nullptr);
    // A storyboard without "initialController" still parses, but it has no initial controller to
    // make.
    EXPECT_EQ(Storyboard::fromJson(R"({"scenes": {}})")->instantiateInitialController(), nullptr);

    // The bundle has no executable and no Resources directory, so no "Main" storyboard can be
    // found in it.
    TestBundle bundle("Resources", TestBundle::uniqueIdentifier("resources"), false);
    auto resources = Bundle::withPath(bundle.path());
    ASSERT_TRUE(resources);
    EXPECT_EQ(Storyboard::withName("Main", resources), nullptr);
}

TEST_F(StoryboardTest, NamedStoryboardIsReadFromTheBundlesResources) {
    TestBundle bundle("Resources", TestBundle::uniqueIdentifier("resources"), false);
    // withName looks for <name>.storyboard.json under Contents/Resources, which is where this test
    // writes it.
    std::filesystem::create_directories(bundle.path() + "/Contents/Resources");
    std::ofstream(bundle.path() + "/Contents/Resources/Presenter.storyboard.json") << storyboardJson;
    auto storyboard = Storyboard::withName("Presenter", Bundle::withPath(bundle.path()));
    ASSERT_TRUE(storyboard);
    EXPECT_EQ(storyboard->name(), "Presenter");
    EXPECT_TRUE(std::dynamic_pointer_cast<WindowController>(storyboard->instantiateInitialController()));
}

} // namespace
} // namespace platform::testing

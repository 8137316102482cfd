// Nibs: a view controller made with a nib bundle loads "<name>.nib.json" (by default named after
// its class) when its view is first needed, with outlets and actions connected to it before
// viewDidLoad(); anything missing or malformed leaves an empty view.
#include "AppkitTestEnvironment.h"
#include "platform/appkit/Button.h"
#include "platform/appkit/TextField.h"
#include "platform/appkit/ViewController.h"
#include "platform/appkit/View.h"
#include "platform/foundation/Bundle.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace platform::testing {
namespace {

// Owner of the nib. It keeps the controls named by its "label" and "button" outlets, records the
// sender of each "pressed:", and passes any other outlet or selector to ViewController.
class RowController : public ViewController {
public:
    using ViewController::ViewController;

    // Returns true for the two outlet names it takes; the base class decides for any other name.
    bool setOutlet(const std::string& name, const std::shared_ptr<Object>& object) override {
        if (name == "label") label = std::dynamic_pointer_cast<TextField>(object);
        else if (name == "button") button = std::dynamic_pointer_cast<Button>(object);
        else return ViewController::setOutlet(name, object);
        return true;
    }
    bool tryToPerform(const std::string& selector, const std::shared_ptr<Object>& sender) override {
        if (selector != "pressed:") return ViewController::tryToPerform(selector, sender);
        senders.push_back(sender);
        return true;
    }
    // Records whether both outlets were already set when the view loaded. The value stays empty
    // until viewDidLoad runs, so false ("ran without outlets") differs from "never ran".
    void viewDidLoad() override { outletsAtLoad = label.lock() != nullptr && button.lock() != nullptr; }

    // Weak pointers: the controller holds the controls without owning them, and the tests lock()
    // them to reach them.
    std::weak_ptr<TextField> label;
    std::weak_ptr<Button> button;
    std::vector<std::shared_ptr<Object>> senders;
    std::optional<bool> outletsAtLoad;
};

// A view with two controls, "text" and "press". "outlets" maps the controller's outlet names to
// those ids, and the button's action names no target.
constexpr const char* rowNib = R"({
  "view": { "class": "View", "frame": [0, 0, 200, 40], "subviews": [
    { "class": "TextField", "id": "text", "stringValue": "On" },
    { "class": "Button", "id": "press", "title": "Off", "action": "pressed:" } ] },
  "outlets": { "label": "text", "button": "press" } })";

class NibLoadingTest : public AppkitTest {
protected:
    void SetUp() override {
        AppkitTest::SetUp();
        // The name carries the process id, so separate test processes write to separate folders;
        // TearDown removes the folder.
        folder = std::filesystem::temp_directory_path() / ("velmora-nibs-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        bundle = Bundle::withPath(folder.string());
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        AppkitTest::TearDown();
    }
    // Writes "<name>.nib.json" into the bundle's folder, the file a controller loads for that
    // name.
    void write(const std::string& name, const std::string& text) { std::ofstream(folder / (name + ".nib.json")) << text; }

    std::filesystem::path folder;
    std::shared_ptr<Bundle> bundle;
};

TEST_F(NibLoadingTest, TheClassNamesTheNibAndItsOwnerGetsOutletsAndActionsBeforeViewDidLoad) {
    write("RowController", rowNib);
    // An empty nib name makes the controller look for "RowController.nib.json", named after its
    // class.
    auto controller = std::make_shared<RowController>(std::string(), bundle);
    // Nothing is loaded until view() is first called.
    EXPECT_FALSE(controller->isViewLoaded());
    auto view = controller->view();
    ASSERT_EQ(view->subviews().size(), 2u);
    EXPECT_EQ(controller->outletsAtLoad, true);
    EXPECT_EQ(controller->label.lock()->stringValue(), "On");
    auto button = controller->button.lock();
    ASSERT_TRUE(button);
    // The nib names no target, yet the button's target is the controller that owns the nib.
    EXPECT_EQ(button->target(), controller);
    EXPECT_TRUE(button->performClick(nullptr));
    ASSERT_EQ(controller->senders.size(), 1u);
    EXPECT_EQ(controller->senders[0], button);
}

TEST_F(NibLoadingTest, AGivenNameWinsOverTheClassName) {
    write("RowController", R"({ "view": { "class": "View", "subviews": [] } })");
    write("OtherRow", rowNib);
    auto controller = std::make_shared<RowController>("OtherRow", bundle);
    EXPECT_EQ(controller->view()->subviews().size(), 2u);
}

TEST_F(NibLoadingTest, MissingOrMalformedNibsLeaveAnEmptyView) {
    struct Case {
        const char* name;
        const char* text;  // nullptr: no file
    };
    const Case cases[] = {
        {"no file", nullptr},
        {"not JSON", "{ \"view\": "},
        {"no view", R"({ "outlets": { "label": "text" } })"},
        {"a view of an unknown class", R"({ "view": { "class": "Nothing" } })"},
        {"a view that is not a view", R"({ "view": { "class": "ViewController" } })"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's file so that "no file" really has none; removing a file that
        // is not there is not an error.
        std::filesystem::remove(folder / "RowController.nib.json");
        if (c.text) write("RowController", c.text);
        auto controller = std::make_shared<RowController>(std::string(), bundle);
        auto view = controller->view();
        ASSERT_TRUE(view);
        EXPECT_TRUE(view->subviews().empty());
        // False rather than empty: viewDidLoad ran even though the nib gave no outlets.
        EXPECT_EQ(controller->outletsAtLoad, false);  // viewDidLoad ran all the same
    }
}

TEST_F(NibLoadingTest, WithoutABundleNoNibIsRead) {
    write("RowController", rowNib);
    // Without a bundle no nib is read, even though "RowController.nib.json" exists in the folder.
    auto controller = std::make_shared<RowController>();
    EXPECT_TRUE(controller->view()->subviews().empty());
}

} // namespace
} // namespace platform::testing

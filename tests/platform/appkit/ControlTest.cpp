/*
 * Tests how controls built from an interface file send their actions. The fixture registers
 * FormController and RoutedView with InterfaceClassRegistry, instantiates the initial scene of the
 * JSON storyboard, and finds elements by identifier under its root view. A click reaches the
 * scene's owner only when the button is enabled, is not hidden by itself or an ancestor, and
 * carries an action someone accepts. An explicit target id sends the action to that element
 * instead, and the button does not keep its target alive.
 */
#include "platform/appkit/Control.h"

#include "AppkitTestEnvironment.h"
#include "platform/appkit/Button.h"
#include "platform/appkit/ImageView.h"
#include "platform/appkit/InterfaceClassRegistry.h"
#include "platform/appkit/Storyboard.h"
#include "platform/appkit/TextField.h"
#include "platform/appkit/TextFieldDelegate.h"
#include "platform/appkit/ViewController.h"

#include <gmock/gmock.h>

#include <vector>

namespace platform::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A controller that maps two selectors to members and records who sent them.
class FormController : public ViewController, public TextFieldDelegate {
public:
    // Accepts only two selectors and records each with the sender's title, or "?" when the sender
    // is not a Button. Returning false for any other selector is what makes such a click report
    // failure.
    bool tryToPerform(const std::string& selector, const std::shared_ptr<Object>& sender) override {
        if (selector != "okAction:" && selector != "otherAction:") return false;
        auto button = std::dynamic_pointer_cast<Button>(sender);
        performed.push_back(selector + (button ? button->title() : std::string("?")));
        return true;
    }
    std::vector<std::string> performed;
};

// A view that takes actions itself, for actions routed to an element by id.
class RoutedView : public View {
public:
    // Accepts every selector and records it without the sender.
    bool tryToPerform(const std::string& selector, const std::shared_ptr<Object>&) override {
        performed.push_back(selector);
        return true;
    }
    std::vector<std::string> performed;
};

// The "delegate" outlet named "owner" ties the text field to the scene's controller. "inside" sits
// in the hidden "box", so it is hidden only through its parent.
constexpr const char* formJson = R"({
  "initialController": "Form",
  "scenes": {
    "Form": {
      "class": "FormController",
      "view": { "class": "View", "frame": [0, 0, 300, 200], "subviews": [
        { "class": "Button", "id": "ok", "title": "OK", "action": "okAction:" },
        { "class": "Button", "id": "off", "title": "Off", "action": "okAction:", "enabled": false },
        { "class": "Button", "id": "unknown", "title": "Unknown", "action": "nobodyKnows:" },
        { "class": "Button", "id": "plain", "title": "Plain" },
        { "class": "View", "id": "box", "hidden": true, "subviews": [
          { "class": "Button", "id": "inside", "title": "Inside", "action": "okAction:" } ] },
        { "class": "Button", "id": "routed", "title": "Routed", "action": "okAction:", "target": "helper" },
        { "class": "RoutedView", "id": "helper" },
        { "class": "TextField", "id": "name", "stringValue": "Ada", "editable": false, "toolTip": "Who",
          "backgroundColor": [1, 0, 0, 1], "outlets": { "delegate": "owner" } },
        { "class": "ImageView", "id": "icon", "image": "no-such-image" }
      ] }
    }
  }
})";

class ControlTest : public AppkitTest {
protected:
    void SetUp() override {
        AppkitTest::SetUp();
        // Registration must come before instantiation, since the storyboard names these classes;
        // the factory ignores the element's dictionary.
        InterfaceClassRegistry::registerClass("FormController", [](const Dictionary&) -> std::shared_ptr<Object> {
            return std::make_shared<FormController>();
        });
        InterfaceClassRegistry::registerDefaultConstructible<RoutedView>("RoutedView");
        // A null cast means the initial controller was not a FormController, and the ASSERT stops
        // the test there.
        controller = std::dynamic_pointer_cast<FormController>(Storyboard::fromJson(formJson)->instantiateInitialController());
        ASSERT_TRUE(controller);
        root = controller->view();
        ASSERT_TRUE(root);
    }

    // Uses EXPECT rather than ASSERT because gtest's fatal assertions need a void function. On
    // failure it returns null and puts the id in the message.
    template <class T>
    std::shared_ptr<T> element(const std::string& id) {
        auto found = std::dynamic_pointer_cast<T>(root->viewWithIdentifier(id));
        EXPECT_TRUE(found) << id;
        return found;
    }

    std::shared_ptr<FormController> controller;
    std::shared_ptr<View> root;
};

TEST_F(ControlTest, ClickSendsTheActionToTheSceneOwnerOnlyWhenEnabledShownAndKnown) {
    struct Case {
        const char* id;
        bool performed;
    };
    // "ok" performs. "off" is disabled, "unknown" has an action nobody takes, "plain" has no
    // action, and "inside" is hidden by its box.
    for (const Case& c : {Case{"ok", true}, Case{"off", false}, Case{"unknown", false}, Case{"plain", false},
                          Case{"inside", false}}) {
        auto button = element<Button>(c.id);
        EXPECT_EQ(button->performClick(nullptr), c.performed) << c.id;
    }
    EXPECT_THAT(controller->performed, ElementsAre("okAction:OK"));

    // Enabling or showing later makes the same buttons work.
    element<Button>("off")->setEnabled(true);
    // Showing the box is enough for "inside", which was never hidden itself.
    element<View>("box")->setHidden(false);
    EXPECT_TRUE(element<Button>("off")->performClick(nullptr));
    EXPECT_TRUE(element<Button>("inside")->performClick(nullptr));
    EXPECT_THAT(controller->performed, ElementsAre("okAction:OK", "okAction:Off", "okAction:Inside"));
}

TEST_F(ControlTest, AnExplicitTargetIdWinsOverTheOwner) {
    auto helper = element<RoutedView>("helper");
    ASSERT_TRUE(helper);
    // The click reports success and reaches only helper.
    EXPECT_TRUE(element<Button>("routed")->performClick(nullptr));
    EXPECT_THAT(helper->performed, ElementsAre("okAction:"));
    EXPECT_THAT(controller->performed, IsEmpty());
}

TEST_F(ControlTest, TheTargetIsNotOwned) {
    auto button = element<Button>("ok");
    // The local copy keeps the view tree alive. Once the controller is released, the button's
    // target is empty because the button never held it strongly, and the click fails.
    auto view = root;
    controller.reset();
    root.reset();
    EXPECT_FALSE(button->target());
    EXPECT_FALSE(button->performClick(nullptr));
}

TEST_F(ControlTest, AttributesOfTheInterfaceFileReachTheControls) {
    auto name = element<TextField>("name");
    EXPECT_EQ(name->stringValue(), "Ada");
    EXPECT_FALSE(name->isEditable());
    EXPECT_EQ(name->toolTip(), "Who");
    EXPECT_EQ(name->backgroundColor(), (Color{1, 0, 0, 1}));
    // Compared as TextFieldDelegate* because, with two base classes, that subobject's address may
    // differ from the FormController's.
    EXPECT_EQ(name->delegate().get(), static_cast<TextFieldDelegate*>(controller.get()));
    EXPECT_FALSE(element<Button>("off")->isEnabled());
    EXPECT_EQ(element<Button>("ok")->action(), "okAction:");
    // A missing image leaves image empty but keeps the name as given.
    auto icon = element<ImageView>("icon");
    EXPECT_FALSE(icon->image());
    EXPECT_EQ(icon->imageName(), "no-such-image");
}

TEST_F(ControlTest, ADefaultResponderKnowsNoSelector) {
    // A plain Responder accepts no selector.
    Responder plain;
    EXPECT_FALSE(plain.tryToPerform("okAction:", nullptr));
}

} // namespace
} // namespace platform::testing

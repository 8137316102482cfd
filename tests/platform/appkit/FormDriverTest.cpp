/*
 * Checks that once a window is shown, the desktop's form handler finds its controls by identifier
 * or by title, and acts on them. SetUp builds one window that holds a text field, a pop-up, a
 * button titled "Go" and a hidden box with a second "Go" button. Every control except the field
 * sends "act:" to one Recorder. Each test passes FormAction values to desktop->forms().perform()
 * and checks the result, the state of the controls and the selectors recorded, in order.
 */
#include "platform/appkit/FormDriver.h"

#include "AppkitTestEnvironment.h"
#include "platform/appkit/Button.h"
#include "platform/appkit/PopUpButton.h"
#include "platform/appkit/TextField.h"
#include "platform/appkit/Window.h"
#include "platform/desktop/FormAction.h"

#include <gmock/gmock.h>

namespace platform::testing {
namespace {

using ::testing::ElementsAre;

// Target of every control's action: it records each selector it gets and reports it as handled, so
// the tests can count actions in the order they arrive.
class Recorder : public View {
public:
    bool tryToPerform(const std::string& selector, const std::shared_ptr<Object>&) override {
        performed.push_back(selector);
        return true;
    }
    std::vector<std::string> performed;
};

class FormDriverTest : public AppkitTest {
protected:
    void SetUp() override {
        AppkitTest::SetUp();
        window = std::make_shared<Window>(Rect(0, 0, 300, 200), Window::titledStyle | Window::closableStyle);
        auto content = std::make_shared<View>();
        window->setContentView(content);
        content->addSubview(recorder);
        field->setIdentifier("name");
        popUp->setIdentifier("choice");
        popUp->addItem("A");
        popUp->addItem("B");
        button->setIdentifier("go");
        hiddenBox->setHidden(true);
        hiddenBox->addSubview(hiddenButton);
        // All three controls send the same selector, so the recorder counts actions but cannot
        // tell which control sent one.
        for (auto control : std::initializer_list<std::shared_ptr<Control>>{popUp, button, hiddenButton}) {
            control->setTarget(recorder);
            control->setAction("act:");
        }
        // The hidden box holds a button with the same title as the shown one, so a search by the
        // title "Go" has two candidates and must take the shown one.
        for (auto view : std::initializer_list<std::shared_ptr<View>>{field, popUp, hiddenBox, button})
            content->addSubview(view);
        window->makeKeyAndOrderFront(nullptr);
    }
    void TearDown() override {
        window->close();
        AppkitTest::TearDown();
    }

    // Builds one action; text is left empty for kinds that do not use it, such as pressButton and
    // leaveField.
    static FormAction action(FormAction::Kind kind, std::string element, std::string text = {}) {
        FormAction made;
        made.kind = kind;
        made.element = std::move(element);
        made.text = std::move(text);
        return made;
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<TextField> field = std::make_shared<TextField>();
    std::shared_ptr<PopUpButton> popUp = std::make_shared<PopUpButton>();
    std::shared_ptr<Button> button = std::make_shared<Button>(Rect(), "Go");
    std::shared_ptr<View> hiddenBox = std::make_shared<View>();
    // Same title as button, but it is only ever inside hiddenBox.
    std::shared_ptr<Button> hiddenButton = std::make_shared<Button>(Rect(), "Go");
};

TEST_F(FormDriverTest, ShowingAWindowLetsTheDesktopReachItsControls) {
    using Kind = FormAction::Kind;
    EXPECT_TRUE(desktop->forms().hasHandler());
    EXPECT_TRUE(desktop->forms().perform(action(Kind::typeText, "name", "Ada")));
    EXPECT_EQ(field->stringValue(), "Ada");
    EXPECT_EQ(window->firstResponder(), field);
    // An empty element ends editing in whatever is first responder. Once nothing is edited, the
    // same action fails, but naming the field first focuses it and then leaves it.
    EXPECT_TRUE(desktop->forms().perform(action(Kind::leaveField, "")));
    EXPECT_FALSE(window->firstResponder());
    EXPECT_FALSE(desktop->forms().perform(action(Kind::leaveField, "")));  // nothing is edited
    EXPECT_TRUE(desktop->forms().perform(action(Kind::leaveField, "name")));  // focus, then leave

    EXPECT_TRUE(desktop->forms().perform(action(Kind::choosePopUpItem, "choice", "B")));
    // "C" is not an item: the action fails, and the selection and the recorded actions stay as
    // they were.
    EXPECT_FALSE(desktop->forms().perform(action(Kind::choosePopUpItem, "choice", "C")));
    EXPECT_EQ(popUp->titleOfSelectedItem(), "B");

    EXPECT_TRUE(desktop->forms().perform(action(Kind::pressButton, "go")));
    EXPECT_TRUE(desktop->forms().perform(action(Kind::pressButton, "Go")));  // by title: the shown one
    EXPECT_FALSE(desktop->forms().perform(action(Kind::typeText, "missing", "x")));
    // Three actions: choosing "B" in the pop-up, the button by identifier, and the button by
    // title. The failed choice of "C" and the failed typing into "missing" add nothing.
    EXPECT_THAT(recorder->performed, ElementsAre("act:", "act:", "act:"));

    // "close" reaches the window's close button, which exists because the window has the closable
    // style.
    EXPECT_TRUE(desktop->forms().perform(action(Kind::pressButton, "close")));
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(desktop->forms().perform(action(Kind::pressButton, "go")));  // closed windows are not searched
}

// A view shown in front of a control (a result view over a form) takes the click: the control
// is not reached, whether addressed by id or by title; inside the cover, or with the cover
// hidden, controls are reached as before.
TEST_F(FormDriverTest, AControlCoveredByAViewInFrontOfItTakesNoAction) {
    using Kind = FormAction::Kind;
    // Frames (x, y, width, height): field y 150–174, pop-up y 110–136, button x 200–280 and y
    // 20–52. The cover at 0,0,300,200 spans the whole content, and its button sits at 110,80.
    auto content = window->contentView();
    content->setFrame(Rect(0, 0, 300, 200));
    field->setFrame(Rect(20, 150, 200, 24));
    popUp->setFrame(Rect(20, 110, 200, 26));
    button->setFrame(Rect(200, 20, 80, 32));
    auto cover = std::make_shared<View>(Rect(0, 0, 300, 200));
    auto coverButton = std::make_shared<Button>(Rect(110, 80, 80, 32), "Done");
    coverButton->setIdentifier("done");
    coverButton->setTarget(recorder);
    coverButton->setAction("done:");
    cover->addSubview(coverButton);
    // Added last, so the cover is in front of every control of the form.
    content->addSubview(cover);

    EXPECT_FALSE(desktop->forms().perform(action(Kind::pressButton, "go")));
    EXPECT_FALSE(desktop->forms().perform(action(Kind::pressButton, "Go")));
    EXPECT_FALSE(desktop->forms().perform(action(Kind::typeText, "name", "Ada")));
    EXPECT_FALSE(desktop->forms().perform(action(Kind::leaveField, "name")));
    EXPECT_FALSE(desktop->forms().perform(action(Kind::choosePopUpItem, "choice", "B")));
    // The cover's own button is in front and is reached; its "done:" is the only action recorded
    // so far.
    EXPECT_TRUE(desktop->forms().perform(action(Kind::pressButton, "done")));
    EXPECT_EQ(field->stringValue(), "");
    EXPECT_THAT(recorder->performed, ElementsAre("done:"));

    // A cover over part of the window leaves the rest reachable.
    cover->setFrame(Rect(0, 100, 300, 100));
    EXPECT_TRUE(desktop->forms().perform(action(Kind::pressButton, "go")));
    EXPECT_FALSE(desktop->forms().perform(action(Kind::typeText, "name", "Ada")));

    cover->setHidden(true);
    EXPECT_TRUE(desktop->forms().perform(action(Kind::typeText, "name", "Ada")));
    EXPECT_TRUE(desktop->forms().perform(action(Kind::pressButton, "go")));
    EXPECT_THAT(recorder->performed, ElementsAre("done:", "act:", "act:"));
}

} // namespace
} // namespace platform::testing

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
        for (auto control : std::initializer_list<std::shared_ptr<Control>>{popUp, button, hiddenButton}) {
            control->setTarget(recorder);
            control->setAction("act:");
        }
        for (auto view : std::initializer_list<std::shared_ptr<View>>{field, popUp, hiddenBox, button})
            content->addSubview(view);
        window->makeKeyAndOrderFront(nullptr);
    }
    void TearDown() override {
        window->close();
        AppkitTest::TearDown();
    }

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
    std::shared_ptr<Button> hiddenButton = std::make_shared<Button>(Rect(), "Go");
};

TEST_F(FormDriverTest, ShowingAWindowLetsTheDesktopReachItsControls) {
    using Kind = FormAction::Kind;
    EXPECT_TRUE(desktop->forms().hasHandler());
    EXPECT_TRUE(desktop->forms().perform(action(Kind::typeText, "name", "Ada")));
    EXPECT_EQ(field->stringValue(), "Ada");
    EXPECT_EQ(window->firstResponder(), field);
    EXPECT_TRUE(desktop->forms().perform(action(Kind::leaveField, "")));
    EXPECT_FALSE(window->firstResponder());
    EXPECT_FALSE(desktop->forms().perform(action(Kind::leaveField, "")));  // nothing is edited
    EXPECT_TRUE(desktop->forms().perform(action(Kind::leaveField, "name")));  // focus, then leave

    EXPECT_TRUE(desktop->forms().perform(action(Kind::choosePopUpItem, "choice", "B")));
    EXPECT_FALSE(desktop->forms().perform(action(Kind::choosePopUpItem, "choice", "C")));
    EXPECT_EQ(popUp->titleOfSelectedItem(), "B");

    EXPECT_TRUE(desktop->forms().perform(action(Kind::pressButton, "go")));
    EXPECT_TRUE(desktop->forms().perform(action(Kind::pressButton, "Go")));  // by title: the shown one
    EXPECT_FALSE(desktop->forms().perform(action(Kind::typeText, "missing", "x")));
    EXPECT_THAT(recorder->performed, ElementsAre("act:", "act:", "act:"));

    EXPECT_TRUE(desktop->forms().perform(action(Kind::pressButton, "close")));
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(desktop->forms().perform(action(Kind::pressButton, "go")));  // closed windows are not searched
}

} // namespace
} // namespace platform::testing

/*
 * Checks the editing cycle of text fields inside a window. Typing makes a field first responder.
 * Ending the edit, whether by moving focus, clearing the first responder or pressing return, runs
 * the text through the field's formatter and reports the outcome to its delegate. Both fields
 * share one recording delegate, so its log shows the order of judgements across fields. A last
 * test checks the conversion of hue, saturation and brightness to RGB in Color.
 */
#include "platform/appkit/TextField.h"

#include "AppkitTestEnvironment.h"
#include "platform/appkit/Event.h"
#include "platform/appkit/Formatter.h"
#include "platform/appkit/TextFieldDelegate.h"
#include "platform/appkit/Window.h"

#include <gmock/gmock.h>

#include <vector>

namespace platform::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Accepts texts of at least three bytes.
class ShortTextFormatter : public Formatter {
public:
    // Returns true with the text as the object when it has three bytes or more. Otherwise it
    // returns false with an error message, which the delegate then receives.
    bool getObjectValue(Value& object, const std::string& string, std::optional<std::string>& error) const override {
        if (string.size() >= 3) {
            object = Value(string);
            return true;
        }
        error = "too short";
        return false;
    }
    std::optional<std::string> string(const Value& object) const override { return object.stringValue(); }
};

class RecordingDelegate : public TextFieldDelegate {
public:
    // Called when the formatter accepts the text; it records the parsed object.
    bool control(const std::shared_ptr<Control>&, const Value& object) override {
        heard.push_back("valid " + object.stringValue().value_or("?"));
        return true;
    }
    // Called when the formatter rejects the text. Its result decides whether editing may end,
    // which the refusing test switches off.
    bool control(const std::shared_ptr<Control>&, const std::string& text, const std::optional<std::string>& error) override {
        heard.push_back("invalid " + text + " (" + error.value_or("none") + ")");
        return allowEndOnFailure;
    }
    std::vector<std::string> heard;
    bool allowEndOnFailure = true;
};

class TextFieldEditingTest : public AppkitTest {
protected:
    void SetUp() override {
        AppkitTest::SetUp();
        window = std::make_shared<Window>(Rect(0, 0, 300, 200), Window::titledStyle);
        auto content = std::make_shared<View>();
        window->setContentView(content);
        for (auto* field : {&first, &second}) {
            *field = std::make_shared<TextField>();
            (*field)->setFormatter(std::make_shared<ShortTextFormatter>());
            (*field)->setDelegate(delegate);
            // Adding each field to the content view gives it a window, which typing needs in order
            // to make the field first responder.
            content->addSubview(*field);
        }
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<TextField> first, second;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(TextFieldEditingTest, TypingFocusesTheFieldAndLeavingItJudgesTheTextOnce) {
    EXPECT_TRUE(first->typeText("ab"));
    EXPECT_EQ(window->firstResponder(), first);
    EXPECT_THAT(delegate->heard, IsEmpty());
    EXPECT_TRUE(second->typeText("abc"));  // moving to another field ends the first edit
    EXPECT_TRUE(window->makeFirstResponder(nullptr));
    // Ending when no edit is in progress reports nothing new and still succeeds.
    EXPECT_TRUE(window->makeFirstResponder(nullptr));  // nothing is being edited any more
    EXPECT_THAT(delegate->heard, ElementsAre("invalid ab (too short)", "valid abc"));
    EXPECT_EQ(first->stringValue(), "ab");  // an invalid text is kept
    EXPECT_FALSE(window->firstResponder());
}

TEST_F(TextFieldEditingTest, ADelegateThatRefusesKeepsTheFieldEditing) {
    delegate->allowEndOnFailure = false;
    first->typeText("x");
    // The delegate's refusal makes makeFirstResponder fail, so focus stays on the field.
    EXPECT_FALSE(window->makeFirstResponder(nullptr));
    EXPECT_EQ(window->firstResponder(), first);
    EXPECT_TRUE(first->isEditing());
    // The delegate hears "xyz", not "xxyz", so typeText replaces the field's text rather than
    // appending to it.
    first->typeText("xyz");
    EXPECT_TRUE(window->makeFirstResponder(nullptr));
    EXPECT_THAT(delegate->heard, ElementsAre("invalid x (too short)", "valid xyz"));
}

TEST_F(TextFieldEditingTest, ReturnConfirmsTheTextOnceAndKeepsTheFieldFirstResponder) {
    first->typeText("ab");
    // Key code 0 with a letter does not count as confirmation; only the return key in the next
    // event does.
    window->sendEvent(Event::keyEvent(EventType::keyDown, "a", 0, 0, window));  // not a confirmation
    window->sendEvent(Event::keyEvent(EventType::keyDown, "\r", 36, 0, window));
    EXPECT_THAT(delegate->heard, ElementsAre("invalid ab (too short)"));
    EXPECT_EQ(window->firstResponder(), first);
    // The confirmed text has not changed since return was pressed, so ending the edit judges
    // nothing again.
    window->makeFirstResponder(nullptr);  // nothing new to judge
    EXPECT_THAT(delegate->heard, ElementsAre("invalid ab (too short)"));
}

TEST_F(TextFieldEditingTest, FieldsThatCannotBeEditedIgnoreTyping) {
    first->setEditable(false);
    second->setEnabled(false);
    EXPECT_FALSE(first->typeText("abc"));
    EXPECT_FALSE(second->typeText("abc"));
    auto hiddenField = std::make_shared<TextField>();
    auto box = std::make_shared<View>();
    box->setHidden(true);
    box->addSubview(hiddenField);
    window->contentView()->addSubview(box);
    // A field under a hidden ancestor refuses typing even though the field itself is not hidden.
    EXPECT_FALSE(hiddenField->typeText("abc"));
    EXPECT_EQ(first->stringValue(), "");
    EXPECT_FALSE(window->firstResponder());
}

TEST_F(TextFieldEditingTest, WithoutAFormatterOrDelegateEditingEndsQuietly) {
    first->setFormatter(nullptr);
    // An empty delegate pointer leaves the field with no one to report to.
    second->setDelegate({});
    first->typeText("a");
    second->typeText("b");
    EXPECT_TRUE(window->makeFirstResponder(nullptr));
    EXPECT_THAT(delegate->heard, IsEmpty());
}

TEST(ColorTest, CalibratedHueSaturationBrightnessConvertsToRgb) {
    struct Case {
        double h, s, b;
        Color expected;
    };
    // Hues 0 and 1 both give red, and a hue of -1 with saturation 2 is also expected to come out
    // as pure red. Saturation 0 gives a grey equal to the brightness.
    const Case cases[] = {
        {0.0, 1.0, 1.0, {1, 0, 0, 1}},       {1.0 / 3, 1.0, 1.0, {0, 1, 0, 1}}, {2.0 / 3, 1.0, 0.5, {0, 0, 0.5, 1}},
        {1.0, 1.0, 1.0, {1, 0, 0, 1}},       {0.5, 0.0, 0.8, {0.8, 0.8, 0.8, 1}}, {-1.0, 2.0, 1.0, {1, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        const Color got = Color::calibrated(c.h, c.s, c.b, 1.0);
        EXPECT_NEAR(got.red, c.expected.red, 1e-9) << c.h;
        EXPECT_NEAR(got.green, c.expected.green, 1e-9) << c.h;
        EXPECT_NEAR(got.blue, c.expected.blue, 1e-9) << c.h;
    }
    // The light red of invalid fields: mostly red, a little blue, light.
    const Color lightRed = Color::calibrated(0.983, 0.43, 0.99, 1.0);
    EXPECT_NEAR(lightRed.red, 0.99, 1e-9);
    // Hue 0.983 lies in the last sector, where red equals the brightness and green is the minimum
    // channel, brightness times one minus saturation: 0.99 × 0.57.
    EXPECT_NEAR(lightRed.green, 0.99 * 0.57, 1e-9);
    EXPECT_GT(lightRed.blue, lightRed.green);
    EXPECT_EQ(Color::white(), (Color{1, 1, 1, 1}));
}

} // namespace
} // namespace platform::testing

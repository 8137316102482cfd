/*
 * Checks three parts of the app kit. A pop-up button keeps an ordered list of unique titles with
 * at most one selection, and sends its action only for a known item while enabled. A window's
 * close button exists only with the closable style, and a click on it closes the window unless the
 * button is hidden. An animation group applies its changes at once and runs its completion on a
 * later turn of the main queue.
 */
#include "platform/appkit/PopUpButton.h"

#include "AppkitTestEnvironment.h"
#include "platform/appkit/AnimationContext.h"
#include "platform/appkit/Button.h"
#include "platform/appkit/Window.h"
#include "platform/dispatch/DispatchQueue.h"

#include <gmock/gmock.h>

#include <vector>

namespace platform::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::Optional;

// Action target that records each selector it gets and reports it as handled.
class SelectorRecorder : public View {
public:
    bool tryToPerform(const std::string& selector, const std::shared_ptr<Object>&) override {
        performed.push_back(selector);
        return true;
    }
    std::vector<std::string> performed;
};

class PopUpAndWindowButtonTest : public AppkitTest {};

TEST_F(PopUpAndWindowButtonTest, PopUpKeepsUniqueTitlesAndOneSelection) {
    PopUpButton popUp;
    EXPECT_EQ(popUp.titleOfSelectedItem(), std::nullopt);
    popUp.addItem("Keynote 13.1");
    popUp.addItem("Other");
    popUp.addItem("None");
    EXPECT_THAT(popUp.itemTitles(), ElementsAre("Keynote 13.1", "Other", "None"));
    // With no selection made, the first item added is selected.
    EXPECT_THAT(popUp.titleOfSelectedItem(), Optional(std::string("Keynote 13.1")));  // the first added

    popUp.selectItem("None");
    popUp.selectItem("Missing");  // unknown: the selection stays
    EXPECT_THAT(popUp.titleOfSelectedItem(), Optional(std::string("None")));
    // Adding an existing title moves it to the end. The order becomes Other, None, Keynote 13.1,
    // and "None" stays selected because selection follows the title.
    popUp.addItem("Keynote 13.1");  // a duplicate moves to the end; the selection follows its title
    EXPECT_THAT(popUp.itemTitles(), ElementsAre("Other", "None", "Keynote 13.1"));
    EXPECT_THAT(popUp.titleOfSelectedItem(), Optional(std::string("None")));

    popUp.removeAllItems();
    EXPECT_EQ(popUp.titleOfSelectedItem(), std::nullopt);
    // With no items, the index is -1 and the title is empty.
    EXPECT_EQ(popUp.indexOfSelectedItem(), -1);
}

TEST_F(PopUpAndWindowButtonTest, ChoosingAnItemSelectsItAndSendsTheActionOnlyWhenUsable) {
    auto popUp = std::make_shared<PopUpButton>();
    auto receiver = std::make_shared<SelectorRecorder>();
    popUp->setTarget(receiver);
    popUp->setAction("changed:");
    popUp->addItem("A");
    popUp->addItem("B");
    EXPECT_FALSE(popUp->chooseItem("C"));
    EXPECT_TRUE(popUp->chooseItem("B"));
    popUp->setEnabled(false);
    EXPECT_FALSE(popUp->chooseItem("A"));
    EXPECT_THAT(popUp->titleOfSelectedItem(), Optional(std::string("B")));
    // One action only: "C" is unknown, and "A" was chosen while the pop-up was disabled. That
    // failed choice also leaves "B" selected.
    EXPECT_THAT(receiver->performed, ElementsAre("changed:"));
}

TEST_F(PopUpAndWindowButtonTest, CloseButtonFollowsTheStyleAndClosesUnlessHidden) {
    auto plain = std::make_shared<Window>(Rect(0, 0, 100, 100), Window::titledStyle);
    EXPECT_FALSE(plain->standardWindowButton(WindowButton::closeButton));

    auto window = std::make_shared<Window>(Rect(0, 0, 100, 100), Window::titledStyle | Window::closableStyle);
    auto close = window->standardWindowButton(WindowButton::closeButton);
    ASSERT_TRUE(close);
    // Each request returns the same button object.
    EXPECT_EQ(close, window->standardWindowButton(WindowButton::closeButton));
    EXPECT_FALSE(window->standardWindowButton(WindowButton::zoomButton));
    window->makeKeyAndOrderFront(nullptr);
    close->setHidden(true);
    // A hidden close button refuses the click, and the window stays visible.
    EXPECT_FALSE(close->performClick(nullptr));
    EXPECT_TRUE(window->isVisible());
    close->setHidden(false);
    EXPECT_TRUE(close->performClick(nullptr));
    EXPECT_FALSE(window->isVisible());
}

TEST_F(PopUpAndWindowButtonTest, AnimationChangesApplyAtOnceAndTheCompletionOnALaterTurn) {
    auto view = std::make_shared<View>();
    std::vector<std::string> order;
    AnimationContext::runAnimationGroup([&] { view->setAlphaValue(0.25); order.push_back("changes"); },
                                        [&] { order.push_back("completion"); });
    DispatchQueue::main()->async([&] { order.push_back("queued after"); });
    EXPECT_DOUBLE_EQ(view->alphaValue(), 0.25);
    EXPECT_THAT(order, ElementsAre("changes"));
    dispatch::runUntilIdle();
    EXPECT_THAT(order, ElementsAre("changes", "completion", "queued after"));

    // Alpha is clamped to the range 0 to 1: 3 becomes 1 and -1 becomes 0.
    view->setAlphaValue(3);
    EXPECT_DOUBLE_EQ(view->alphaValue(), 1);
    view->setAlphaValue(-1);
    EXPECT_DOUBLE_EQ(view->alphaValue(), 0);
}

} // namespace
} // namespace platform::testing

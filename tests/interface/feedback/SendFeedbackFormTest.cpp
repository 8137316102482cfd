// The feedback form opened from its storyboard: mode display, pop-up items, the ticket it builds
// and the send flow against a helpdesk double that completes when the test says.
#include "FeedbackFormFixture.h"

#include "platform/desktop/FormAction.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <tuple>

namespace velmora::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SendFeedbackFormTest : public FeedbackFormFixture {
protected:
    // Presses Send, then lets the progress animation finish so the ticket is posted.
    void pressSend() {
        EXPECT_TRUE(element<platform::Button>(form->feedbackMode() == FeedbackMode::crashInitiated ? "report" : "submit")
                        ->performClick(nullptr));
        platform::dispatch::runUntilIdle();
    }
    void settle() { platform::dispatch::runUntilIdle(); }
};

TEST_F(SendFeedbackFormTest, ModeDecidesWhichControlsShowAndTheCloseButtonIsHiddenInBoth) {
    struct Case {
        FeedbackMode mode;
        bool user;
    };
    for (const Case& c : {Case{FeedbackMode::userInitiated, true}, Case{FeedbackMode::crashInitiated, false}}) {
        open(c.mode);
        EXPECT_EQ(shows("userButtons"), c.user);
        EXPECT_EQ(shows("userIntro"), c.user);
        EXPECT_EQ(shows("crashButtons"), !c.user);
        EXPECT_EQ(shows("crashIntro"), !c.user);
        EXPECT_FALSE(shows("progress"));
        EXPECT_FALSE(shows("success"));
        EXPECT_FALSE(shows("failure"));
        EXPECT_TRUE(closeButtonHidden());
        EXPECT_TRUE(window->isVisible());
        windowController->close();
    }
    windowController.reset();
}

TEST_F(SendFeedbackFormTest, PopUpListsDetectedApplicationsThenOtherAndNone) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> sources;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {{{"Keynote", "13.1"}, {"Microsoft PowerPoint", "16.80"}}, {"Keynote 13.1", "Microsoft PowerPoint 16.80", "Other", "None"}},
        {{}, {"Other", "None"}},
    };
    for (const auto& c : cases) {
        app->sources.clear();
        for (const auto& [name, version] : c.sources) app->sources.push_back(std::make_shared<SlideSourceDetails>(name, version));
        open();
        EXPECT_EQ(element<platform::PopUpButton>("application")->itemTitles(), c.items);
        windowController->close();
    }
    windowController.reset();
}

TEST_F(SendFeedbackFormTest, TicketCarriesTheTextsUntrimmedThePopUpChoiceAndTheMode) {
    open(FeedbackMode::crashInitiated);
    field("email")->typeText("ada@example.com");
    field("subject")->typeText(" Slides ");
    field("description")->typeText("It froze\n");
    element<platform::PopUpButton>("application")->chooseItem("None");
    auto json = form->ticket().jsonValue();
    EXPECT_EQ(json.get("email"), "ada@example.com");
    EXPECT_EQ(json.get("subject"), " Slides ");
    EXPECT_EQ(json.get("description"), "It froze\n");
    const auto* fields = json.get("custom_fields").dictionaryValue();
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(fields->get("presentation_application"), "None");
    EXPECT_EQ(fields->get("mac_app_feedback_origin"), rawValue(FeedbackMode::crashInitiated));

    element<platform::PopUpButton>("application")->removeAllItems();
    const auto withoutChoice = form->ticket().jsonValue().get("custom_fields");
    ASSERT_NE(withoutChoice.dictionaryValue(), nullptr);
    EXPECT_FALSE(withoutChoice.dictionaryValue()->contains("presentation_application"));
}

TEST_F(SendFeedbackFormTest, SubmitEndsTheEditAndSendsNothingUnlessAllThreeAreValid) {
    open();
    enter("email", "ada@example.com");
    enter("subject", "Slides");
    field("description")->typeText("Tiny");  // still being edited
    EXPECT_EQ(form->submitAction(nullptr), std::nullopt);
    settle();
    EXPECT_THAT(handler->posts, IsEmpty());
    EXPECT_EQ(element<platform::TextField>("descriptionError")->stringValue(),
              SendFeedbackViewController::descriptionErrorText);  // judged by the press

    field("description")->typeText("Tiny but long enough");  // valid, but not judged yet
    EXPECT_EQ(form->submitAction(nullptr), std::nullopt);
    settle();
    ASSERT_EQ(handler->posts.size(), 1u);
    EXPECT_EQ(handler->posts[0].ticket.get("description"), "Tiny but long enough");
}

TEST_F(SendFeedbackFormTest, SuccessInUserModeShowsTheSuccessViewAndTheCloseButton) {
    open();
    fillValidForm();
    pressSend();
    ASSERT_EQ(handler->posts.size(), 1u);
    EXPECT_TRUE(shows("progress"));
    EXPECT_DOUBLE_EQ(element("progress")->alphaValue(), 1.0);
    EXPECT_TRUE(closeButtonHidden());
    EXPECT_TRUE(form->currentRequest());

    handler->succeed(0);
    settle();
    EXPECT_FALSE(form->currentRequest());
    EXPECT_TRUE(shows("success"));
    EXPECT_FALSE(shows("failure"));
    EXPECT_FALSE(shows("progress"));
    EXPECT_FALSE(closeButtonHidden());
    EXPECT_THAT(app->errors->errors, IsEmpty());
    EXPECT_THAT(recovery->calls, IsEmpty());
}

TEST_F(SendFeedbackFormTest, FailureIsReportedWithTheTicketAndShowsTheFailureView) {
    open();
    fillValidForm();
    pressSend();
    handler->fail(0, 500);
    settle();
    ASSERT_EQ(app->errors->errors.size(), 1u);
    EXPECT_EQ(app->errors->errors[0].code, 500);
    ASSERT_TRUE(app->errors->errors[0].metaData);
    const auto ticketText = app->errors->errors[0].metaData->get("ticket").stringValue();
    ASSERT_TRUE(ticketText);
    EXPECT_NE(ticketText->find("ada@example.com"), std::string::npos);
    EXPECT_TRUE(shows("failure"));
    EXPECT_FALSE(shows("progress"));
    EXPECT_FALSE(closeButtonHidden());
}

TEST_F(SendFeedbackFormTest, CrashModeRelaunchesAndClosesOnSuccessButKeepsTheReportOnFailure) {
    struct Case {
        bool succeed;
        bool closed;
    };
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        recovery->calls.clear();
        handler->posts.clear();
        open(FeedbackMode::crashInitiated);
        fillValidForm();
        pressSend();
        ASSERT_EQ(handler->posts.size(), 1u);
        if (c.succeed) handler->succeed(0);
        else handler->fail(0);
        settle();
        EXPECT_THAT(recovery->calls, ElementsAre("relaunch"));
        EXPECT_EQ(window->isVisible(), !c.closed);
        if (!c.closed) {
            EXPECT_TRUE(shows("failure"));
            EXPECT_EQ(field("description")->stringValue(), "The poll did not open.");
            EXPECT_TRUE(element<platform::Button>("report")->isEnabled());  // it can be sent again
            pressSend();
            handler->succeed(1);
            settle();
            EXPECT_THAT(recovery->calls, ElementsAre("relaunch"));  // not a second main instance
            EXPECT_FALSE(window->isVisible());
        }
    }
    windowController.reset();
}

TEST_F(SendFeedbackFormTest, OneRequestAtATimeAndACancelledRequestsCompletionChangesNothing) {
    open();
    fillValidForm();
    pressSend();
    pressSend();  // while the first is current: nothing
    ASSERT_EQ(handler->posts.size(), 1u);

    form->cancelAction(nullptr);
    settle();
    EXPECT_EQ(handler->posts[0].request->cancels, 1);
    EXPECT_FALSE(form->currentRequest());
    EXPECT_FALSE(shows("progress"));
    EXPECT_FALSE(closeButtonHidden());

    pressSend();  // a new request replaces the cancelled one
    ASSERT_EQ(handler->posts.size(), 2u);
    handler->fail(0, -999);  // the cancelled one completes late, as a cancellation
    settle();
    EXPECT_THAT(app->errors->errors, IsEmpty());
    EXPECT_FALSE(shows("failure"));
    EXPECT_TRUE(shows("progress"));
    EXPECT_TRUE(form->currentRequest());

    handler->succeed(1);
    settle();
    EXPECT_TRUE(shows("success"));
}

TEST_F(SendFeedbackFormTest, CancellingDuringTheProgressAnimationPostsNothing) {
    open();
    fillValidForm();
    element<platform::Button>("submit")->performClick(nullptr);
    form->cancelAction(nullptr);
    settle();
    EXPECT_THAT(handler->posts, IsEmpty());
    EXPECT_FALSE(shows("progress"));
}

TEST_F(SendFeedbackFormTest, WithoutAHelpdeskHandlerTheActionFailsAndNothingElseHappens) {
    app->handler = nullptr;
    open();
    fillValidForm();
    const auto error = form->submitAction(nullptr);
    settle();
    ASSERT_TRUE(error);
    ASSERT_EQ(app->errors->errors.size(), 1u);
    EXPECT_EQ(app->errors->errors[0].code, error->code());
    EXPECT_FALSE(shows("progress"));
    EXPECT_TRUE(closeButtonHidden());
    EXPECT_TRUE(sendEnabled());
}

TEST_F(SendFeedbackFormTest, APostThatThrowsIsReportedAndTheProgressStaysUntilCancelled) {
    handler->throwOnPost = true;
    open();
    fillValidForm();
    pressSend();
    ASSERT_EQ(app->errors->errors.size(), 1u);
    EXPECT_EQ(app->errors->errors[0].code, 7);
    EXPECT_TRUE(shows("progress"));
    pressSend();  // still sending: nothing more
    EXPECT_EQ(app->errors->errors.size(), 1u);
    form->cancelAction(nullptr);
    settle();
    EXPECT_FALSE(shows("progress"));
}

TEST_F(SendFeedbackFormTest, CloseAndRelaunchButtonsAskTheObserverModeObjectWhenThereIsOne) {
    struct Case {
        FeedbackMode mode;
        const char* button;
        bool withRecovery;
        std::vector<std::string> calls;
        bool closed;
    };
    const Case cases[] = {
        {FeedbackMode::crashInitiated, "quit", true, {"quit"}, false},
        {FeedbackMode::crashInitiated, "quit", false, {}, true},
        {FeedbackMode::crashInitiated, "relaunch", true, {"relaunch"}, true},
        {FeedbackMode::crashInitiated, "relaunch", false, {}, true},
        {FeedbackMode::userInitiated, "successClose", true, {}, true},
    };
    for (const auto& c : cases) {
        recovery->calls.clear();
        if (!c.withRecovery) FeedbackEnvironment::setRecoveryProvider(nullptr);
        open(c.mode);
        if (auto box = element(c.button)->superview()) box->setHidden(false);
        EXPECT_TRUE(element<platform::Button>(c.button)->performClick(nullptr)) << c.button;
        EXPECT_EQ(recovery->calls, c.calls) << c.button;
        EXPECT_EQ(window->isVisible(), !c.closed) << c.button;
        windowController->close();
        FeedbackEnvironment::setRecoveryProvider(
            [r = recovery] { return std::static_pointer_cast<FeedbackRecoveryProtocol>(r); });
    }
    windowController.reset();
}

TEST_F(SendFeedbackFormTest, ACompletionAfterTheWindowWentAwayTouchesNothing) {
    open();
    fillValidForm();
    pressSend();
    windowController->close();
    windowController.reset();
    window.reset();
    form.reset();
    handler->succeed(0);
    settle();
    EXPECT_THAT(app->errors->errors, IsEmpty());
}

TEST_F(SendFeedbackFormTest, TheTraceShowsTheFormsVisibleStateWhenItChanges) {
    open();
    enter("subject", "Hi");
    const auto lines = platform::Trace::shared().capturedLines();
    const auto found = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("subject invalid light red \"A subject") != std::string::npos;
    });
    ASSERT_NE(found, lines.end());
    EXPECT_NE(found->find("feedback form (user mode): showing user controls;"), std::string::npos) << *found;
    EXPECT_NE(found->find("email unchecked"), std::string::npos) << *found;
    EXPECT_NE(found->find("send disabled; close button hidden"), std::string::npos) << *found;
}

TEST_F(SendFeedbackFormTest, WithoutAStoryboardOrAWindowControllerNothingOpens) {
    EXPECT_FALSE(SendFeedbackViewController::openFeedbackWindow(nullptr, FeedbackMode::userInitiated, nullptr));
    auto notAWindow = platform::Storyboard::fromJson(
        R"({"initialController": "Form", "scenes": {"Form": {"class": "SendFeedbackViewController"}}})");
    EXPECT_FALSE(SendFeedbackViewController::openFeedbackWindow(notAWindow, FeedbackMode::userInitiated, nullptr));
}

TEST_F(SendFeedbackFormTest, WithoutAnApplicationObjectThePopUpHasTheFixedItemsAndSendingFails) {
    FeedbackEnvironment::setApplicationProvider([] { return std::shared_ptr<BaseAppProtocol>(); });
    open();
    EXPECT_EQ(element<platform::PopUpButton>("application")->itemTitles(), (std::vector<std::string>{"Other", "None"}));
    fillValidForm();
    EXPECT_TRUE(form->submitAction(nullptr));
    settle();
    EXPECT_FALSE(shows("progress"));
}

TEST_F(SendFeedbackFormTest, TheDesktopsFormActionsFillInAndSendTheForm) {
    open(FeedbackMode::crashInitiated);
    using Kind = platform::FormAction::Kind;
    const std::tuple<Kind, std::string, std::string> steps[] = {
        {Kind::typeText, "email", "ada@example.com"}, {Kind::typeText, "subject", "Crashed"},
        {Kind::typeText, "description", "During slide 3."}, {Kind::leaveField, "", ""},
        {Kind::choosePopUpItem, "application", "Other"},    {Kind::pressButton, "Send Report", ""},
    };
    for (const auto& [kind, element, text] : steps) {
        platform::FormAction action;
        action.kind = kind;
        action.element = element;
        action.text = text;
        EXPECT_TRUE(desktop->forms().perform(action)) << element;
    }
    settle();
    ASSERT_EQ(handler->posts.size(), 1u);
    const auto* fields = handler->posts[0].ticket.get("custom_fields").dictionaryValue();
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(fields->get("presentation_application"), "Other");
    const auto lines = platform::Trace::shared().capturedLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("feedback form (crash mode): showing crash controls, progress; email valid white, subject valid "
                         "white, description valid white; send enabled; close button hidden") != std::string::npos;
    }));
}

} // namespace
} // namespace velmora::testing

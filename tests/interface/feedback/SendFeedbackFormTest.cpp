// The feedback form opened from its storyboard: mode display, pop-up items, the ticket it builds
// and the send flow against a helpdesk double that completes when the test says.
#include "FeedbackFormFixture.h"

#include "framework/interface/feedback/PendingFeedbackReports.h"
#include "framework/interface/helpdesk/FreshdeskFeedbackHandler.h"
#include "platform/desktop/FormAction.h"
#include "platform/dispatch/DispatchBackend.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/network/UrlSession.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <tuple>

namespace velmora::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Adds send helpers on top of the fixture for the form tests below.
class SendFeedbackFormTest : public FeedbackFormFixture {
protected:
    // Presses Send, then lets the progress animation finish so the ticket is posted.
    void pressSend() {
        // Picks the button by the form's current mode, "report" in crash mode and "submit"
        // otherwise, so one helper serves both. The click is expected to be accepted.
        EXPECT_TRUE(element<platform::Button>(form->feedbackMode() == FeedbackMode::crashInitiated ? "report" : "submit")
                        ->performClick(nullptr));
        platform::dispatch::runUntilIdle();
    }
    // The same drain as in pressSend, used after a completion, a cancel or a press that should
    // send nothing.
    void settle() { platform::dispatch::runUntilIdle(); }
};

TEST_F(SendFeedbackFormTest, ModeDecidesWhichControlsShowAndTheCloseButtonIsHiddenInBoth) {
    struct Case {
        FeedbackMode mode;
        bool user;
    };
    // Opens and closes one window per case. Each open replaces windowController, and the final
    // reset keeps TearDown from closing the already closed window again.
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
    // Detected sources come first, each titled as name, a space and version, followed by the two
    // fixed items. With no sources only the fixed items remain.
    const Case cases[] = {
        {{{"Keynote", "13.1"}, {"Microsoft PowerPoint", "16.80"}}, {"Keynote 13.1", "Microsoft PowerPoint 16.80", "Other", "None"}},
        {{}, {"Other", "None"}},
    };
    for (const auto& c : cases) {
        app->sources.clear();
        // The source list is cleared before each case, so the second case sees no sources at all.
        for (const auto& [name, version] : c.sources) app->sources.push_back(std::make_shared<SlideSourceDetails>(name, version));
        open();
        EXPECT_EQ(element<platform::PopUpButton>("application")->itemTitles(), c.items);
        windowController->close();
    }
    windowController.reset();
}

TEST_F(SendFeedbackFormTest, TicketCarriesTheTextsUntrimmedThePopUpChoiceAndTheMode) {
    // Crash mode, typing without leaving the fields. The ticket is read directly, so no validation
    // or send takes part.
    open(FeedbackMode::crashInitiated);
    field("email")->typeText("ada@example.com");
    field("subject")->typeText(" Slides ");
    field("description")->typeText("It froze\n");
    element<platform::PopUpButton>("application")->chooseItem("None");
    // ticket() builds the payload from the fields as they stand, with the leading and trailing
    // spaces and the newline kept.
    auto json = form->ticket().jsonValue();
    EXPECT_EQ(json.get("email"), "ada@example.com");
    EXPECT_EQ(json.get("subject"), " Slides ");
    EXPECT_EQ(json.get("description"), "It froze\n");
    const auto* fields = json.get("custom_fields").dictionaryValue();
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(fields->get("presentation_application"), "None");
    // The origin field carries the mode's raw value.
    EXPECT_EQ(fields->get("mac_app_feedback_origin"), rawValue(FeedbackMode::crashInitiated));

    // With no pop-up items there is no choice, and the key is left out of custom_fields instead of
    // being sent empty.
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
    // No error comes back even though nothing is sent. The press ends the edit, the description is
    // judged invalid, and the send is withheld.
    EXPECT_EQ(form->submitAction(nullptr), std::nullopt);
    settle();
    EXPECT_THAT(handler->posts, IsEmpty());
    EXPECT_EQ(element<platform::TextField>("descriptionError")->stringValue(),
              SendFeedbackViewController::descriptionErrorText);  // judged by the press

    // Typing again puts the field back into editing. The next press judges it valid, and since
    // email and subject are already valid, one ticket is posted once the queue drains.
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
    // Right after the post and before any completion, the progress view is fully opaque, the
    // window cannot be closed, and the form holds the request.
    EXPECT_TRUE(shows("progress"));
    EXPECT_DOUBLE_EQ(element("progress")->alphaValue(), 1.0);
    EXPECT_TRUE(closeButtonHidden());
    EXPECT_TRUE(form->currentRequest());

    // Completing post 0 clears the current request and swaps the progress view for the success
    // view. The close button comes back.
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
    // The failure is tracked once with the error's code. Its metadata carries the ticket as text,
    // checked here by the email inside it.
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

TEST_F(SendFeedbackFormTest, CrashModeRelaunchesOnceAndFromThenOnEveryWayOutClosesTheFormOnly) {
    // After a failed send the report stays on screen; each way out of it, and a successful
    // second send, closes the form and never quits (that would end the relaunched instance).
    struct Case {
        const char* way;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"failure view's Close", [this] { element<platform::Button>("failureClose")->performClick(nullptr); }},
        {"Quit", [this] { element<platform::Button>("quit")->performClick(nullptr); }},
        {"Relaunch", [this] { element<platform::Button>("relaunch")->performClick(nullptr); }},
        {"window's close button",
         [this] {
             window->standardWindowButton(platform::WindowButton::closeButton)->performClick(nullptr);
         }},
        {"sending again",
         [this] {
             // This posts as index 1 because post 0 failed and stays in posts. Its success then
             // closes the form.
             pressSend();
             handler->succeed(1);
         }},
    };
    for (const auto& c : cases) {
        recovery->calls.clear();
        handler->posts.clear();
        // Every case uses the same setup: a crash-mode send fails, which triggers the one
        // relaunch. The form stays open with its text and an enabled report button.
        open(FeedbackMode::crashInitiated);
        fillValidForm();
        pressSend();
        ASSERT_EQ(handler->posts.size(), 1u);
        handler->fail(0);
        settle();
        // The relaunch happens on the failed completion itself, before any way out is taken.
        EXPECT_THAT(recovery->calls, ElementsAre("relaunch")) << c.way;
        ASSERT_TRUE(window->isVisible()) << c.way;
        EXPECT_TRUE(shows("failure")) << c.way;
        EXPECT_FALSE(shows("relaunchFailed")) << c.way;
        EXPECT_FALSE(closeButtonHidden()) << c.way;
        EXPECT_EQ(field("description")->stringValue(), "The poll did not open.") << c.way;
        EXPECT_TRUE(element<platform::Button>("report")->isEnabled()) << c.way;

        // Whichever way out is taken, no second relaunch and no quit follows, and the window
        // closes.
        c.leave();
        settle();
        EXPECT_THAT(recovery->calls, ElementsAre("relaunch")) << c.way;
        EXPECT_FALSE(window->isVisible()) << c.way;
    }

    // Accepted at once: relaunched, and the form closes by itself.
    recovery->calls.clear();
    handler->posts.clear();
    open(FeedbackMode::crashInitiated);
    fillValidForm();
    pressSend();
    handler->succeed(0);
    settle();
    EXPECT_THAT(recovery->calls, ElementsAre("relaunch"));
    EXPECT_FALSE(window->isVisible());
    windowController.reset();
}

TEST_F(SendFeedbackFormTest, AFailedRelaunchKeepsTheFormOpenSaysSoAndCanBeAskedAgainOrQuit) {
    enum class Then { retry, quit };
    struct Case {
        const char* trigger;
        std::function<void()> ask;
        const char* view;  // the result view left on screen, if any
        Then then;
    };
    // Each case sets relaunchFails and triggers a relaunch: an accepted report, a refused report,
    // or the Relaunch button itself. Each case then ends by retrying the relaunch or by quitting.
    const Case cases[] = {
        {"accepted report",
         [this] {
             fillValidForm();
             pressSend();
             // The last post is the one just made. posts is not cleared between cases, so in the
             // second case this is index 1, not 0.
             handler->succeed(handler->posts.size() - 1);
         },
         "success", Then::retry},
        {"refused report",
         [this] {
             fillValidForm();
             pressSend();
             handler->fail(handler->posts.size() - 1);
         },
         "failure", Then::quit},
        {"Relaunch button", [this] { element<platform::Button>("relaunch")->performClick(nullptr); },
         nullptr, Then::retry},
    };
    for (const auto& c : cases) {
        recovery->calls.clear();
        recovery->relaunchFails = true;
        open(FeedbackMode::crashInitiated);
        c.ask();
        settle();
        EXPECT_THAT(recovery->calls, ElementsAre("relaunch")) << c.trigger;
        ASSERT_TRUE(window->isVisible()) << c.trigger;
        EXPECT_TRUE(shows("relaunchFailed")) << c.trigger;
        EXPECT_TRUE(shows("crashButtons")) << c.trigger;
        if (c.view) {
            EXPECT_TRUE(shows(c.view)) << c.trigger;
        }
        const auto lines = platform::Trace::shared().capturedLines();
        // The most recent captured trace line must mention the failed relaunch.
        EXPECT_NE(lines.back().find("relaunch failed"), std::string::npos) << lines.back();

        recovery->relaunchFails = false;
        // A retried relaunch that succeeds hides the notice and closes the window. Quit goes to
        // the recovery double, which only records it, so the window stays visible.
        if (c.then == Then::retry) {
            EXPECT_TRUE(element<platform::Button>("relaunch")->performClick(nullptr));
            EXPECT_THAT(recovery->calls, ElementsAre("relaunch", "relaunch")) << c.trigger;
            EXPECT_FALSE(shows("relaunchFailed")) << c.trigger;
        } else {
            EXPECT_TRUE(element<platform::Button>("quit")->performClick(nullptr));
            EXPECT_THAT(recovery->calls, ElementsAre("relaunch", "quit")) << c.trigger;
        }
        EXPECT_EQ(window->isVisible(), c.then == Then::quit) << c.trigger;
        windowController->close();
    }
    windowController.reset();
}

TEST_F(SendFeedbackFormTest, ACancelledRequestCompletesAsAFailureReportedWithItsTicketInBothModes) {
    for (const auto mode : {FeedbackMode::userInitiated, FeedbackMode::crashInitiated}) {
        const bool crash = mode == FeedbackMode::crashInitiated;
        recovery->calls.clear();
        handler->posts.clear();
        app->errors->errors.clear();
        open(mode);
        fillValidForm();
        pressSend();
        ASSERT_EQ(handler->posts.size(), 1u);

        // Cancel asks the request to cancel and returns the form to editing at once, but tracks
        // nothing. The error waits for the request's own completion.
        element<platform::Button>("cancel")->performClick(nullptr);
        settle();
        EXPECT_EQ(handler->posts[0].request->cancels, 1);
        EXPECT_FALSE(form->currentRequest());
        EXPECT_FALSE(shows("progress"));
        EXPECT_FALSE(closeButtonHidden());
        EXPECT_THAT(app->errors->errors, IsEmpty());

        handler->fail(0, -999);  // as the transport completes a cancelled task
        settle();
        ASSERT_EQ(app->errors->errors.size(), 1u);
        EXPECT_EQ(app->errors->errors[0].code, -999);
        ASSERT_TRUE(app->errors->errors[0].metaData);
        const auto ticketText = app->errors->errors[0].metaData->get("ticket").stringValue();
        ASSERT_TRUE(ticketText);
        EXPECT_NE(ticketText->find("The poll did not open."), std::string::npos);
        EXPECT_TRUE(shows("failure"));
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(field("email")->stringValue(), "ada@example.com");
        // Only crash mode relaunches, on that failed completion. User mode never calls recovery.
        EXPECT_EQ(recovery->calls, crash ? std::vector<std::string>{"relaunch"} : std::vector<std::string>{});

        // Closing now closes the form only, in either mode.
        element<platform::Button>("failureClose")->performClick(nullptr);
        EXPECT_EQ(recovery->calls, crash ? std::vector<std::string>{"relaunch"} : std::vector<std::string>{});
        EXPECT_FALSE(window->isVisible());
    }
    windowController.reset();
}

// After the helpdesk accepted the ticket, its success view covers the form: Send cannot be
// pressed through the desktop, a press that reaches the action anyway sends nothing, and one
// successful send files one ticket. In crash mode (the relaunch failed, so the form stays) the
// crash buttons stay in front: Relaunch still works, Send Report stays disabled.
TEST_F(SendFeedbackFormTest, AnAcceptedTicketIsNotSentAgainFromUnderTheSuccessView) {
    struct Case {
        FeedbackMode mode;
        const char* send;
    };
    for (const Case& c : {Case{FeedbackMode::userInitiated, "submit"}, Case{FeedbackMode::crashInitiated, "report"}}) {
        handler->posts.clear();
        recovery->calls.clear();
        recovery->relaunchFails = true;
        open(c.mode);
        fillValidForm();
        pressSend();
        ASSERT_EQ(handler->posts.size(), 1u);
        handler->succeed(0);
        settle();
        ASSERT_TRUE(shows("success"));
        ASSERT_TRUE(window->isVisible());

        // Presses through the desktop's form actions, as a user would. The press is refused
        // because the success view covers the control.
        platform::FormAction press;
        press.kind = platform::FormAction::Kind::pressButton;
        press.element = c.send;
        EXPECT_FALSE(desktop->forms().perform(press)) << c.send;
        EXPECT_FALSE(element<platform::Button>(c.send)->isEnabled()) << c.send;
        // Calling the action directly returns no error and, as the later posts count shows, posts
        // nothing either.
        EXPECT_EQ(form->submitAction(nullptr), std::nullopt);
        platform::FormAction type;
        type.kind = platform::FormAction::Kind::typeText;
        type.element = "subject";
        type.text = "Another subject";
        // Typing into a covered field through the desktop is refused too.
        EXPECT_FALSE(desktop->forms().perform(type));
        settle();
        EXPECT_EQ(handler->posts.size(), 1u) << c.send;

        // Crash mode keeps the crash buttons usable, so a relaunch that now succeeds closes the
        // window. User mode leaves through the success view's Close.
        if (c.mode == FeedbackMode::crashInitiated) {
            recovery->relaunchFails = false;
            press.element = "relaunch";
            EXPECT_TRUE(desktop->forms().perform(press));
            EXPECT_THAT(recovery->calls, ElementsAre("relaunch", "relaunch"));
            EXPECT_FALSE(window->isVisible());
        } else {
            press.element = "successClose";
            EXPECT_TRUE(desktop->forms().perform(press));
            EXPECT_FALSE(window->isVisible());
        }
        // Reset inside the loop so the next open starts clean and TearDown does not close a window
        // that is already gone.
        windowController.reset();
    }
    recovery->relaunchFails = false;
}

// Crash mode: a send cancelled and then left by the window's close button or Quit before its
// request completes is still reported once; until then an ending process waits for it (at most
// its patience, so a request that never completes cannot keep the process).
TEST_F(SendFeedbackFormTest, ACancelledSendLeftBeforeItCompletesIsAwaitedAndReportedOnce) {
    struct Case {
        const char* way;
        std::function<void()> leave;
        bool completes;
    };
    const Case cases[] = {
        {"window's close button",
         [this] { window->standardWindowButton(platform::WindowButton::closeButton)->performClick(nullptr); }, true},
        {"Quit", [this] { element<platform::Button>("quit")->performClick(nullptr); }, true},
        {"window's close button, request never completing",
         [this] { window->standardWindowButton(platform::WindowButton::closeButton)->performClick(nullptr); }, false},
    };
    for (const auto& c : cases) {
        handler->posts.clear();
        app->errors->errors.clear();
        recovery->calls.clear();
        open(FeedbackMode::crashInitiated);
        fillValidForm();
        pressSend();
        ASSERT_EQ(handler->posts.size(), 1u);
        element<platform::Button>("cancel")->performClick(nullptr);
        settle();
        c.leave();
        settle();
        // The form that was left keeps its request pending in PendingFeedbackReports, which counts
        // it until its completion arrives.
        EXPECT_EQ(PendingFeedbackReports::count(), 1u) << c.way;
        bool ended = false;
        // The callback is held until the count reaches zero or, as the never-completing case
        // shows, until patienceSeconds pass on the dispatch clock.
        PendingFeedbackReports::whenNoneLeft([&ended] { ended = true; });
        settle();
        EXPECT_FALSE(ended) << c.way;
        EXPECT_THAT(app->errors->errors, IsEmpty()) << c.way;

        if (!c.completes) {
            // Moves the manual dispatch clock forward by the patience, so the waiter gives up
            // without any completion.
            platform::dispatch::advance(PendingFeedbackReports::patienceSeconds);
            settle();
            EXPECT_TRUE(ended) << c.way;
        }
        // Even after the wait gave up, the late completion is still tracked once with its ticket,
        // and the count drops to zero.
        handler->fail(0, -999);
        settle();
        EXPECT_TRUE(ended) << c.way;
        EXPECT_EQ(PendingFeedbackReports::count(), 0u) << c.way;
        ASSERT_EQ(app->errors->errors.size(), 1u) << c.way;
        EXPECT_EQ(app->errors->errors[0].code, -999) << c.way;
        ASSERT_TRUE(app->errors->errors[0].metaData) << c.way;
        EXPECT_TRUE(app->errors->errors[0].metaData->get("ticket").stringValue()) << c.way;
        // A form closed before its outcome came relaunches nothing (Quit was asked of the double only).
        if (!window->isVisible()) {
            EXPECT_THAT(recovery->calls, IsEmpty()) << c.way;
        }
        windowController.reset();
    }
}

TEST_F(SendFeedbackFormTest, OneRequestAtATimeAndAnEarlierSendsLateCompletionIsOnlyReported) {
    open();
    fillValidForm();
    pressSend();
    pressSend();  // while the first is current: nothing
    ASSERT_EQ(handler->posts.size(), 1u);

    // Cancelling lets the form send again while post 0 is still open.
    form->cancelAction(nullptr);
    settle();
    pressSend();  // sent again before the cancelled one completed
    ASSERT_EQ(handler->posts.size(), 2u);
    // The earlier send's late failure is tracked but leaves the views alone. The second send keeps
    // its progress view and stays current.
    handler->fail(0, -999);
    settle();
    ASSERT_EQ(app->errors->errors.size(), 1u);
    EXPECT_EQ(app->errors->errors[0].code, -999);
    EXPECT_FALSE(shows("failure"));
    EXPECT_TRUE(shows("progress"));
    EXPECT_TRUE(form->currentRequest());

    // Only the current send's success shows the success view, and it adds no error.
    handler->succeed(1);
    settle();
    EXPECT_TRUE(shows("success"));
    EXPECT_EQ(app->errors->errors.size(), 1u);
}

TEST_F(SendFeedbackFormTest, ATicketThatCannotBeEncodedIsReportedOnceWithTheTicket) {
    // The real client: it refuses the ticket and completes with the encoding error, which only
    // the form reports, to the application object of whichever process it runs in.
    app->handler = std::make_shared<FreshdeskFeedbackHandler>(
        std::make_shared<const JsonEncoder>(), HelpdeskSettings{"http://127.0.0.1:9", "abcdefghijklmnopqrs"},
        platform::UrlSession::make(platform::DispatchQueue::main()));
    open();
    enter("email", "ada@example.com");
    enter("subject", "Slides");
    // The byte \xC3 followed by a space is not valid UTF-8, which is what keeps the ticket from
    // being encoded.
    enter("description", "Broken caf\xC3 text");
    pressSend();
    settle();
    ASSERT_EQ(app->errors->errors.size(), 1u);
    EXPECT_EQ(app->errors->errors[0].code, 4866);
    ASSERT_TRUE(app->errors->errors[0].metaData);
    EXPECT_TRUE(app->errors->errors[0].metaData->get("ticket").stringValue());
    EXPECT_TRUE(shows("failure"));
}

TEST_F(SendFeedbackFormTest, CancellingDuringTheProgressAnimationPostsNothing) {
    open();
    fillValidForm();
    // Clicking without draining the queue leaves the progress animation running, so the cancel
    // lands before the ticket is posted.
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
    // With no handler, the action returns an error and tracks that same error. The form stays in
    // editing, with Send enabled and the close button hidden.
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
    // The thrown Error is tracked with its code, 7 from the double. The form stays in progress
    // because no completion will ever come.
    ASSERT_EQ(app->errors->errors.size(), 1u);
    EXPECT_EQ(app->errors->errors[0].code, 7);
    EXPECT_TRUE(shows("progress"));
    pressSend();  // still sending: nothing more
    EXPECT_EQ(app->errors->errors.size(), 1u);
    // Only a cancel leaves the stuck progress state.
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
    // Quit with recovery goes to the double and leaves the window open. Without recovery, or for
    // Relaunch, the form closes itself. Relaunch without recovery calls nothing.
    const Case cases[] = {
        {FeedbackMode::crashInitiated, "quit", true, {"quit"}, false},
        {FeedbackMode::crashInitiated, "quit", false, {}, true},
        {FeedbackMode::crashInitiated, "relaunch", true, {"relaunch"}, true},
        {FeedbackMode::crashInitiated, "relaunch", false, {}, true},
        {FeedbackMode::userInitiated, "successClose", true, {}, true},
    };
    for (const auto& c : cases) {
        recovery->calls.clear();
        // Removing the provider leaves the form with no observer-mode object. The provider is put
        // back at the end of each case.
        if (!c.withRecovery) FeedbackEnvironment::setRecoveryProvider(nullptr);
        open(c.mode);
        // The button's container is unhidden first, so the click reaches buttons that the mode or
        // state would otherwise hide, such as successClose before any send.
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
    // Every reference the test holds is dropped before the completion runs. The completion then
    // finds no form and is expected to track nothing.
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
    // Leaving the subject as "Hi" makes it invalid, which writes a trace line describing the whole
    // form state.
    enter("subject", "Hi");
    const auto lines = platform::Trace::shared().capturedLines();
    const auto found = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("subject invalid light red \"A subject") != std::string::npos;
    });
    ASSERT_NE(found, lines.end());
    // The same line also shows the untouched email as unchecked and Send disabled.
    EXPECT_NE(found->find("feedback form (user mode): showing user controls;"), std::string::npos) << *found;
    EXPECT_NE(found->find("email unchecked"), std::string::npos) << *found;
    EXPECT_NE(found->find("send disabled; close button hidden"), std::string::npos) << *found;
}

TEST_F(SendFeedbackFormTest, WithoutAStoryboardOrAWindowControllerNothingOpens) {
    EXPECT_FALSE(SendFeedbackViewController::openFeedbackWindow(nullptr, FeedbackMode::userInitiated, nullptr));
    // A storyboard whose initial scene is a view controller rather than a window controller opens
    // nothing either.
    auto notAWindow = platform::Storyboard::fromJson(
        R"({"initialController": "Form", "scenes": {"Form": {"class": "SendFeedbackViewController"}}})");
    EXPECT_FALSE(SendFeedbackViewController::openFeedbackWindow(notAWindow, FeedbackMode::userInitiated, nullptr));
}

TEST_F(SendFeedbackFormTest, WithoutAnApplicationObjectThePopUpHasTheFixedItemsAndSendingFails) {
    // The provider returns null, so the form has no application object to read sources or a
    // handler from.
    FeedbackEnvironment::setApplicationProvider([] { return std::shared_ptr<BaseAppProtocol>(); });
    open();
    EXPECT_EQ(element<platform::PopUpButton>("application")->itemTitles(), (std::vector<std::string>{"Other", "None"}));
    fillValidForm();
    // The action returns an error, and the form never enters progress.
    EXPECT_TRUE(form->submitAction(nullptr));
    settle();
    EXPECT_FALSE(shows("progress"));
}

TEST_F(SendFeedbackFormTest, TheDesktopsFormActionsFillInAndSendTheForm) {
    open(FeedbackMode::crashInitiated);
    using Kind = platform::FormAction::Kind;
    // Each step is one desktop form action. leaveField with an empty element ends the current
    // edit, so the description is judged before the press. The send button is named by its title
    // rather than its identifier.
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
        // The recorded state shows progress alongside the crash controls, all three fields valid
        // and Send enabled, while the close button stays hidden during the send.
        return line.find("feedback form (crash mode): showing crash controls, progress; email valid white, subject valid "
                         "white, description valid white; send enabled; close button hidden") != std::string::npos;
    }));
}

} // namespace
} // namespace velmora::testing

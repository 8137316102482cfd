/*
 * Sets up a test fixture that opens the feedback form from its storyboard file and drives it
 * through its views. SetUp installs the manual dispatch backend, a desktop with one 1920 by 1080
 * screen, in-memory user defaults and trace capture, then points the feedback environment's
 * application and recovery providers at the doubles. TearDown closes any open window, drains
 * queued work and undoes those installs. The helpers element, field, enter and the state queries
 * all reach controls through form or window, so open must run before them. The ticket handler
 * double holds each posted completion, so a test decides when and how a send ends.
 */
#pragma once
// The feedback form opened from the real "Feedback" storyboard on a headless desktop, with the
// manual dispatch backend, over doubles of the application object, the helpdesk handler, the
// error handler and the observer-mode object.
#include "framework/core/app/BaseAppProtocol.h"
#include "framework/core/errors/ErrorHandlerProtocol.h"
#include "framework/interface/feedback/FeedbackEnvironment.h"
#include "framework/interface/feedback/FeedbackRecoveryProtocol.h"
#include "framework/interface/feedback/SendFeedbackViewController.h"
#include "framework/interface/feedback/VerifiableTextField.h"
#include "framework/interface/helpdesk/FeedbackTicketHandlerProtocol.h"
#include "framework/interface/helpdesk/FreshdeskFeedbackTicket.h"
#include "framework/presentation/model/SlideSourceDetails.h"
#include "platform/appkit/Button.h"
#include "platform/appkit/PopUpButton.h"
#include "platform/appkit/Storyboard.h"
#include "platform/appkit/Window.h"
#include "platform/appkit/WindowController.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/Trace.h"
#include "platform/dispatch/DispatchBackend.h"
#include "platform/foundation/InMemoryUserDefaultsStore.h"
#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace velmora::testing {

// One error passed to the recording handler, with its code and the metadata it came with, kept so
// tests can check both.
struct TrackedError {
    std::int64_t code;
    std::optional<platform::Dictionary> metaData;
};

class RecordingErrorHandler : public ErrorHandlerProtocol {
public:
    using ErrorHandlerProtocol::track;
    // Only this overload records. The exception and message overloads and breadcrumbs below are
    // dropped, so errors holds just the Error-based reports, in arrival order.
    void track(const platform::Error& error, const std::optional<platform::Dictionary>& metaData) override {
        errors.push_back({error.code(), metaData});
    }
    void track(const platform::Exception&) override {}
    void track(const std::string&, const std::optional<platform::Dictionary>&) override {}
    void breadcrumb(const std::string&, const std::string&, const platform::Value&) override {}
    std::vector<TrackedError> errors;
};

class FakeTicketRequest : public FeedbackTicketRequestProtocol {
public:
    // Only counts calls. The post's completion still runs only when the test calls succeed or fail
    // on the handler.
    void cancel() override { ++cancels; }
    int cancels = 0;
};

// Keeps every post's ticket and completion; the test completes them when it likes.
class FakeTicketHandler : public FeedbackTicketHandlerProtocol {
public:
    // The ticket is stored as the dictionary jsonValue returned at post time, next to the
    // completion to call later and the request handed back to the form.
    struct Post {
        platform::Dictionary ticket;
        Completion completion;
        std::shared_ptr<FakeTicketRequest> request;
    };
    std::shared_ptr<FeedbackTicketRequestProtocol> post(const FeedbackTicketProtocol& ticket, Completion completion) override {
        // With throwOnPost set, post throws an Error with code 7 before recording anything, so
        // posts stays unchanged and no request reaches the form.
        if (throwOnPost) throw platform::Error("test", 7);
        posts.push_back({ticket.jsonValue(), std::move(completion), std::make_shared<FakeTicketRequest>()});
        // Returns the request kept in the Post, so a test can read its cancels count after the
        // form cancels.
        return posts.back().request;
    }
    // index counts posts from 0 in posting order. at() throws std::out_of_range for an index not
    // yet posted. A success carries a null result.
    void succeed(std::size_t index) {
        posts.at(index).completion(Result<std::shared_ptr<FeedbackTicketResultProtocol>>::result(nullptr));
    }
    // Completes with an Error of the given code, 500 unless set. For example, fail(0, -999) fails
    // the first post with code -999.
    void fail(std::size_t index, std::int64_t code = 500) {
        posts.at(index).completion(Result<std::shared_ptr<FeedbackTicketResultProtocol>>::error(platform::Error("test", code)));
    }
    std::vector<Post> posts;
    bool throwOnPost = false;
};

class FakeApp : public BaseAppProtocol {
public:
    // Returns whatever handler holds at the time of the call, so a test can set it to null or to a
    // real client before open.
    std::shared_ptr<FeedbackTicketHandlerProtocol> feedbackHandler() const override { return handler; }
    std::shared_ptr<LoggerProtocol> logger() const override { return nullptr; }
    std::shared_ptr<ErrorHandlerProtocol> errorHandler() const override { return errors; }
    std::vector<std::shared_ptr<const SlideSourceDetailsProtocol>> slideSourceDetails() const override { return sources; }
    void quit(std::shared_ptr<platform::Object>) override {}

    std::shared_ptr<FeedbackTicketHandlerProtocol> handler;
    // Each fixture gets its own recorder, so errors starts empty in every test.
    std::shared_ptr<RecordingErrorHandler> errors = std::make_shared<RecordingErrorHandler>();
    std::vector<std::shared_ptr<const SlideSourceDetailsProtocol>> sources;
};

// Records the form's requests; a relaunch succeeds unless `relaunchFails` says otherwise.
class FakeRecovery : public FeedbackRecoveryProtocol {
public:
    // Records the call before answering, so calls lists a relaunch even when it reports failure.
    bool relaunchApplication(const std::shared_ptr<platform::Object>&) override {
        calls.push_back("relaunch");
        return !relaunchFails;
    }
    void quit(const std::shared_ptr<platform::Object>&) override { calls.push_back("quit"); }
    std::vector<std::string> calls;
    bool relaunchFails = false;
};

class FeedbackFormFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipped when the manual backend is already in use. Tests then drive queued work
        // themselves through runUntilIdle and advance.
        if (!platform::dispatch::isManualBackend()) platform::dispatch::useManualBackend();
        desktop = platform::Desktop::make();
        desktop->windowServer().addScreen({1, platform::Rect(0, 0, 1920, 1080), 1});
        platform::Desktop::install(desktop);
        // Fresh in-memory defaults in each test, so no stored setting carries over from one test
        // to the next.
        platform::UserDefaults::setStandard(
            std::make_shared<platform::UserDefaults>(std::make_shared<platform::InMemoryUserDefaultsStore>()));
        // The empty sink discards trace output, while capturing keeps the lines for tests that
        // read capturedLines. Clearing drops lines left from earlier tests.
        platform::Trace::shared().setSink([](const std::string&) {});
        platform::Trace::shared().setCapturing(true);
        platform::Trace::shared().clearCaptured();
        // Wires the handler double into the app double. A test may still replace app->handler
        // after SetUp and before open.
        app->handler = handler;
        // The pointers are captured by value, so the installed providers keep the doubles alive
        // until TearDown replaces them with null.
        FeedbackEnvironment::setApplicationProvider([app = app] { return std::static_pointer_cast<BaseAppProtocol>(app); });
        FeedbackEnvironment::setRecoveryProvider(
            [recovery = recovery] { return std::static_pointer_cast<FeedbackRecoveryProtocol>(recovery); });
    }

    void TearDown() override {
        // Skipped for tests that reset windowController themselves after closing.
        if (windowController) windowController->close();
        // Drains work queued by the close or by pending completions before the providers and the
        // desktop are removed.
        platform::dispatch::runUntilIdle();
        FeedbackEnvironment::setApplicationProvider(nullptr);
        FeedbackEnvironment::setRecoveryProvider(nullptr);
        platform::Trace::shared().setCapturing(false);
        platform::Trace::shared().setSink(nullptr);
        platform::Desktop::install(nullptr);
    }

    static std::shared_ptr<platform::Storyboard> feedbackStoryboard() {
        // Climbs four directories from this header's own path to reach the tree's root. For
        // example, tests/interface/feedback/FeedbackFormFixture.h goes to
        // tests/interface/feedback, then tests/interface, then tests, then the root, so the path
        // depends on where this header sits.
        const auto root = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
        std::ifstream file(root / "framework/resources/Feedback.storyboard.json");
        std::ostringstream text;
        text << file.rdbuf();
        return platform::Storyboard::fromJson(text.str(), "Feedback");
    }

    void open(FeedbackMode mode = FeedbackMode::userInitiated) {
        // A failed ASSERT_TRUE in this void helper returns only from open, not from the test, so a
        // caller that goes on uses a null window or form.
        windowController = SendFeedbackViewController::openFeedbackWindow(feedbackStoryboard(), mode, nullptr);
        ASSERT_TRUE(windowController);
        window = windowController->window();
        // The form is the window's content view controller. The cast gives null if the storyboard
        // puts another class there.
        form = std::dynamic_pointer_cast<SendFeedbackViewController>(window->contentViewController());
        ASSERT_TRUE(form);
    }

    template <class T = platform::View>
    std::shared_ptr<T> element(const std::string& id) const {
        // Looks the identifier up under the form's root view and casts the view to T. A view of
        // another type gives null.
        return std::dynamic_pointer_cast<T>(form->view()->viewWithIdentifier(id));
    }
    std::shared_ptr<VerifiableTextField> field(const std::string& id) const { return element<VerifiableTextField>(id); }

    // Types into the field and leaves it, as a user tabbing through the form.
    void enter(const std::string& id, const std::string& text) {
        ASSERT_TRUE(field(id)->typeText(text)) << id;
        // Clearing the first responder ends the edit, which is when the form judges the field. A
        // field still being edited is judged only by a press of Send.
        window->makeFirstResponder(nullptr);
    }
    void fillValidForm() {
        enter("email", "ada@example.com");
        enter("subject", "Slides");
        enter("description", "The poll did not open.");
    }
    // A view counts as shown only when neither it nor any ancestor is hidden, so a control inside
    // a hidden box reads as not shown.
    bool shows(const std::string& id) const { return !element(id)->isHiddenOrHasHiddenAncestor(); }
    bool closeButtonHidden() const { return window->standardWindowButton(platform::WindowButton::closeButton)->isHidden(); }
    bool sendEnabled() const { return element<platform::Button>("submit")->isEnabled(); }

    std::shared_ptr<platform::Desktop> desktop;
    // gtest builds a new fixture object for each test, so these doubles start fresh every time.
    std::shared_ptr<FakeApp> app = std::make_shared<FakeApp>();
    std::shared_ptr<FakeTicketHandler> handler = std::make_shared<FakeTicketHandler>();
    std::shared_ptr<FakeRecovery> recovery = std::make_shared<FakeRecovery>();
    std::shared_ptr<platform::WindowController> windowController;
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<SendFeedbackViewController> form;
};

} // namespace velmora::testing

/*
 * Drives the feedback form. It opens the form from a storyboard, fills the application pop-up,
 * installs the three field formatters and shows user-mode or crash-mode controls. The control
 * callbacks enable the send buttons only when all three fields are valid. A send flows from
 * submitAction through a progress fade on the next main turn, then postTicket posting through the
 * application's feedback handler, then a completion hopped back to the main queue, then
 * finishPost, which shows success or failure or, in crash mode, relaunches and closes. sending_
 * plus the generation counter make stale callbacks of cancelled or superseded sends do nothing.
 * delivered_ locks the form after success, and relaunched_ records a successful relaunch. Visible
 * changes end in stateDidChange.
 */
#include "framework/interface/feedback/SendFeedbackViewController.h"

#include "framework/core/app/BaseAppProtocol.h"
#include "framework/core/app/VelmoraBundles.h"
#include "framework/core/errors/ErrorHandlerProtocol.h"
#include "framework/core/errors/VelmoraError.h"
#include "framework/interface/feedback/EmailFormatter.h"
#include "framework/interface/feedback/FeedbackFormDescription.h"
#include "framework/interface/feedback/FeedbackEnvironment.h"
#include "framework/interface/feedback/FeedbackRecoveryProtocol.h"
#include "framework/interface/feedback/PendingFeedbackReports.h"
#include "framework/interface/feedback/StringFormatter.h"
#include "framework/interface/feedback/VerifiableTextField.h"
#include "framework/interface/helpdesk/FeedbackTicketHandlerProtocol.h"
#include "framework/interface/helpdesk/FeedbackTicketRequestProtocol.h"
#include "framework/interface/helpdesk/FreshdeskFeedbackTicket.h"
#include "platform/appkit/AnimationContext.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/Button.h"
#include "platform/appkit/InterfaceClassRegistry.h"
#include "platform/appkit/PopUpButton.h"
#include "platform/appkit/StackView.h"
#include "platform/appkit/Storyboard.h"
#include "platform/appkit/Window.h"
#include "platform/appkit/WindowController.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/JsonSerialization.h"

#include <mutex>
#include <utility>

namespace velmora {

using platform::Button;
using platform::Object;
using platform::View;

namespace {

// Shows the view and sets its alpha; a missing outlet is skipped.
void show(const std::weak_ptr<View>& outlet, std::optional<double> alpha = std::nullopt) {
    // Alpha is set before unhiding, so a view shown for a fade-in appears at 0 rather than briefly
    // at its old alpha.
    if (auto view = outlet.lock()) {
        if (alpha) view->setAlphaValue(*alpha);
        view->setHidden(false);
    }
}

void hide(const std::weak_ptr<View>& outlet) {
    if (auto view = outlet.lock()) view->setHidden(true);
}

void setAlpha(const std::weak_ptr<View>& outlet, double alpha) {
    if (auto view = outlet.lock()) view->setAlphaValue(alpha);
}

// With no application or no error handler, the error goes nowhere.
void reportError(const platform::Error& error, const std::optional<platform::Dictionary>& metaData = std::nullopt) {
    if (auto app = FeedbackEnvironment::application())
        if (auto handler = app->errorHandler()) handler->track(error, metaData);
}

std::string ticketText(const FreshdeskFeedbackTicket& ticket) {
    // Replacement characters stand in for malformed UTF-8 so a report never throws.
    platform::JsonSerialization::WritingOptions options;
    options.replacingMalformedText = true;
    // If serialisation still fails, the metadata value is an empty string.
    return platform::JsonSerialization::data(platform::Value(ticket.jsonValue()), options).value_or(std::string());
}

} // namespace

platform::Color SendFeedbackViewController::invalidFieldColor() {
    // FeedbackFormDescription compares field backgrounds with this value to name them, so both
    // must use this function.
    return platform::Color::calibrated(0.983, 0.43, 0.99, 1.0);
}

void SendFeedbackViewController::registerInterfaceClasses() {
    // Registration happens once per process, however many forms are opened.
    static std::once_flag once;
    std::call_once(once, [] {
        using platform::InterfaceClassRegistry;
        InterfaceClassRegistry::registerDefaultConstructible<SendFeedbackViewController>("SendFeedbackViewController");
        InterfaceClassRegistry::registerDefaultConstructible<VerifiableTextField>("VerifiableTextField");
        // Built in both ways, also when an interface file makes it.
        InterfaceClassRegistry::registerDefaultConstructible<EmailFormatter>("EmailFormatter");
    });
}

std::shared_ptr<platform::WindowController> SendFeedbackViewController::openFeedbackWindow(
    FeedbackMode withMode, const std::shared_ptr<Object>& sender) {
    registerInterfaceClasses();
    return openFeedbackWindow(platform::Storyboard::withName(storyboardName, VelmoraBundles::framework()), withMode,
                              sender);
}

std::shared_ptr<platform::WindowController> SendFeedbackViewController::openFeedbackWindow(
    const std::shared_ptr<platform::Storyboard>& storyboard, FeedbackMode withMode,
    const std::shared_ptr<Object>& sender) {
    registerInterfaceClasses();
    // Without a storyboard nothing is instantiated or shown.
    if (!storyboard) return nullptr;
    auto windowController = std::dynamic_pointer_cast<platform::WindowController>(storyboard->instantiateInitialController());
    if (!windowController) return nullptr;
    // The mode is applied after showWindow, replacing the default mode the form set up for itself.
    windowController->showWindow(sender);
    // If the content is not this class, the mode is left as it is but the controller is still
    // returned.
    if (auto window = windowController->window())
        if (auto form = std::dynamic_pointer_cast<SendFeedbackViewController>(window->contentViewController()))
            form->setFeedbackMode(withMode);
    platform::Application::shared()->activate(true);
    return windowController;
}

void SendFeedbackViewController::setFeedbackMode(FeedbackMode mode) {
    // Safe before the view loads: missing outlets are skipped, and viewDidLoad applies the stored
    // mode again.
    feedbackMode_ = mode;
    updateFeedbackMode();
}

void SendFeedbackViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    std::vector<std::string> titles;
    // Null source details are skipped; each remaining one contributes its description as a title.
    if (auto app = FeedbackEnvironment::application())
        for (const auto& details : app->slideSourceDetails())
            if (details) titles.push_back(details->description());
    if (auto popUp = popUpButton.lock()) {
        // The list is rebuilt from scratch: sources first, then the "other" item, then the "none"
        // item last.
        popUp->removeAllItems();
        for (const auto& title : titles) popUp->addItem(title);
        popUp->addItem(otherItemTitle);
        popUp->addItem(noneItemTitle);
    }
    if (auto field = emailTextField.lock()) field->setFormatter(std::make_shared<EmailFormatter>());
    // Subject and description share the same minimum length but have their own error texts.
    if (auto field = subjectTextField.lock())
        field->setFormatter(std::make_shared<StringFormatter>(minimumTextLength, subjectErrorText));
    if (auto field = descriptionTextField.lock())
        field->setFormatter(std::make_shared<StringFormatter>(minimumTextLength, descriptionErrorText));
    // Progress and failure views start hidden; the success view is left as the storyboard has it.
    hide(progressContainerView);
    hide(failedContainerView);
    if (auto message = relaunchFailedTextField.lock()) message->setHidden(true);
    updateFeedbackMode();
}

void SendFeedbackViewController::updateFeedbackMode() {
    // User-mode controls show only outside crash mode, and crash-mode controls only in it.
    const bool crash = feedbackMode_ == FeedbackMode::crashInitiated;
    for (auto* view : {static_cast<View*>(userInitiatedStackView.lock().get()),
                       static_cast<View*>(userInitiatedTextField.lock().get())})
        if (view) view->setHidden(crash);
    for (auto* view : {static_cast<View*>(crashInitiatedStackView.lock().get()),
                       static_cast<View*>(crashInitiatedTextField.lock().get())})
        if (view) view->setHidden(!crash);
    // Applying a mode always hides the close button. Only the end of a finished or cancelled send
    // shows it again.
    setCloseButtonHidden(true);
    stateDidChange();
}

void SendFeedbackViewController::updateSubmitButton(const std::shared_ptr<Object>&) {
    // A missing field counts as invalid.
    bool allValid = true;
    // All three are judged, in this order, whatever the first says.
    for (const auto& outlet : {emailTextField, subjectTextField, descriptionTextField}) {
        auto field = outlet.lock();
        const bool valid = field && field->isValid();
        allValid = allValid && valid;
    }
    for (const auto& outlet : {submitButton, reportButton})
        if (auto button = outlet.lock()) button->setEnabled(allValid && !delivered_);
    stateDidChange();
}

// A missing field contributes an empty string, and a missing pop-up gives no application title.
FreshdeskFeedbackTicket SendFeedbackViewController::ticket() const {
    const auto text = [](const std::weak_ptr<VerifiableTextField>& outlet) {
        auto field = outlet.lock();
        return field ? field->stringValue() : std::string();
    };
    auto popUp = popUpButton.lock();
    std::optional<std::string> application = popUp ? popUp->titleOfSelectedItem() : std::nullopt;
    return FreshdeskFeedbackTicket(text(descriptionTextField), text(subjectTextField), text(emailTextField),
                                   ApplicationDetails(std::move(application), feedbackMode_));
}

// Called when a control's value is accepted. It clears the tooltip, paints a text field white,
// marks a verifiable field checked with an empty error label, then recomputes the buttons.
bool SendFeedbackViewController::control(const std::shared_ptr<platform::Control>& control, const platform::Value&) {
    if (!control) return true;
    control->setToolTip(std::nullopt);
    if (auto field = std::dynamic_pointer_cast<platform::TextField>(control))
        field->setBackgroundColor(platform::Color::white());
    if (auto field = std::dynamic_pointer_cast<VerifiableTextField>(control)) {
        field->hasBeenVerified = true;
        if (auto label = field->errorLabel.lock()) label->setStringValue("");
    }
    updateSubmitButton(control);
    return true;
}

// Called when a control's value is refused. The formatter's error goes into the tooltip and the
// error label, and text fields turn invalidFieldColor.
bool SendFeedbackViewController::control(const std::shared_ptr<platform::Control>& control, const std::string&,
                                         const std::optional<std::string>& errorDescription) {
    if (!control) return true;
    control->setToolTip(errorDescription);
    if (auto field = std::dynamic_pointer_cast<platform::TextField>(control)) field->setBackgroundColor(invalidFieldColor());
    if (auto field = std::dynamic_pointer_cast<VerifiableTextField>(control)) {
        field->hasBeenVerified = true;
        if (auto label = field->errorLabel.lock()) label->setStringValue(errorDescription.value_or(""));
    }
    updateSubmitButton(control);
    return true;
}

std::optional<platform::Error> SendFeedbackViewController::submitAction(const std::shared_ptr<Object>& sender) {
    // One request at a time: a press while one is under way does nothing; nor does one after
    // the helpdesk has accepted the ticket (the success view covers the form).
    if (sending_ || delivered_) return std::nullopt;
    // Judge a field being edited first, whatever it says.
    if (auto window = view()->window()) window->makeFirstResponder(nullptr);
    // Re-check all three: a disabled button is not the only way here (keys, scripts).
    updateSubmitButton(sender);
    // An invalid field stops the send silently; the field's own error display says why.
    for (const auto& outlet : {emailTextField, subjectTextField, descriptionTextField}) {
        auto field = outlet.lock();
        if (!field || !field->isValid()) return std::nullopt;
    }

    // The handler is looked up here and again at posting time, since it may go away in between.
    auto app = FeedbackEnvironment::application();
    auto handler = app ? app->feedbackHandler() : nullptr;
    if (!handler) {
        // The error is reported and also returned; tryToPerform drops the return value.
        const auto error = NSError(VelmoraError::noFeedbackHandler());
        reportError(error);
        return error;
    }

    // Set now, not on the deferred turn, so a second press before that turn is ignored.
    sending_ = true;
    // Each send gets a new number. For example, send 1 is cancelled and send 2 starts: callbacks
    // carrying 1 fail isCurrentSend because generation_ is now 2.
    const std::uint64_t generation = ++generation_;
    // The ticket is taken from the fields at the moment of the press and sent as is, even if they
    // are edited during the fade.
    const FreshdeskFeedbackTicket sent = ticket();
    std::weak_ptr<SendFeedbackViewController> weakSelf = sharedAs<SendFeedbackViewController>();
    platform::DispatchQueue::main()->async([weakSelf, generation, sent, sender] {
        auto self = weakSelf.lock();
        // Cancelled before this turn: nothing is shown or sent.
        if (!self || !self->isCurrentSend(generation)) return;
        hide(self->successContainerView);
        hide(self->failedContainerView);
        // Progress starts at alpha 0 and fades to 1. The ticket is posted only when that fade ends
        // and the send is still current.
        show(self->progressContainerView, 0.0);
        self->setCloseButtonHidden(true);
        self->stateDidChange();
        platform::AnimationContext::runAnimationGroup([self] { setAlpha(self->progressContainerView, 1.0); },
                                                      [weakSelf, generation, sent, sender] {
                                                          auto form = weakSelf.lock();
                                                          if (!form || !form->isCurrentSend(generation)) return;
                                                          form->postTicket(generation, sent, sender);
                                                      });
    });
    return std::nullopt;
}

bool SendFeedbackViewController::isCurrentSend(std::uint64_t generation) const {
    // Both tests are needed: cancel clears sending_ without changing the number, and a newer send
    // changes the number.
    return sending_ && generation == generation_;
}

void SendFeedbackViewController::postTicket(std::uint64_t generation, const FreshdeskFeedbackTicket& sent,
                                            const std::shared_ptr<Object>& sender) {
    // The progress view is forced visible in case the fade was interrupted.
    show(progressContainerView);
    auto app = FeedbackEnvironment::application();
    auto handler = app ? app->feedbackHandler() : nullptr;
    // As when post throws, this returns with sending_ still set and progress showing, so only
    // Cancel clears the form.
    if (!handler) {
        // The handler went away since the press: the same failure as having none.
        reportError(NSError(VelmoraError::noFeedbackHandler()));
        return;
    }
    std::weak_ptr<SendFeedbackViewController> weakSelf = sharedAs<SendFeedbackViewController>();
    try {
        // The completion runs on the helpdesk client's queue: it holds nothing of the window's
        // views, so none of them is ever released off the main thread.
        std::weak_ptr<Object> weakSender = sender;
        // A flag shared with cancelAction tells the completion whether this request was cancelled
        // and counted in PendingFeedbackReports.
        auto cancelled = std::make_shared<bool>(false);
        // The completion captures only weak references and copies, and does its work on the main
        // queue.
        currentRequest_ = handler->post(sent, [weakSelf, generation, sent, weakSender, cancelled](auto outcome) {
            std::optional<platform::Error> error;
            // Success is the absence of an error in the outcome.
            if (const auto* failure = outcome.errorValue()) error = *failure;
            platform::DispatchQueue::main()->async([weakSelf, generation, sent, weakSender, error, cancelled] {
                // Every failure is reported once, also that of a cancelled request and one that
                // completes after the form went away.
                if (error) reportError(*error, platform::Dictionary{{ticketMetadataKey, platform::Value(ticketText(sent))}});
                // end() runs only for requests that cancelAction counted with begin(), and only
                // after the report, so a waiting quit sees the report already made.
                if (*cancelled) PendingFeedbackReports::end();
                // finishPost itself decides, by generation, whether this outcome still shows.
                if (auto self = weakSelf.lock()) self->finishPost(generation, !error, weakSender.lock());
            });
        });
        // The request and its flag are stored and cleared together.
        currentCancelled_ = cancelled;
    } catch (const platform::Error& error) {
        // Nothing was sent; the progress view stays until the user cancels.
        currentRequest_.reset();
        currentCancelled_.reset();
        reportError(error);
    }
    stateDidChange();
}

void SendFeedbackViewController::finishPost(std::uint64_t generation, bool succeeded,
                                            const std::shared_ptr<Object>& sender) {
    // A later send has taken over the form: its own completion decides what shows.
    if (generation != generation_) return;
    currentRequest_.reset();
    currentCancelled_.reset();
    sending_ = false;
    if (succeeded) {
        // Blocks every later submit for this form.
        delivered_ = true;
        for (const auto& outlet : {submitButton, reportButton})
            if (auto button = outlet.lock()) button->setEnabled(false);
    }
    // The user closed the form meanwhile (in crash mode: to quit): the outcome was reported,
    // and nothing is relaunched or shown for a form that is gone.
    auto window = isViewLoaded() ? view()->window() : nullptr;
    // Checked after the send state is reset, so a closed form still ends up idle.
    if (!window || !window->isVisible()) return;
    if (feedbackMode_ == FeedbackMode::crashInitiated) {
        // Without a recovery object this counts as running.
        const bool running = relaunchOnce(sender);
        // A report that did not go out stays on screen to be sent again, and so does a form
        // whose relaunch failed, to be asked again or quit.
        if (succeeded && running) {
            // A crash-mode report that went out, with the application running, closes the form
            // without showing success.
            closeWindow();
            return;
        }
    }
    const auto chosen = succeeded ? successContainerView : failedContainerView;
    // A cross-fade follows: progress goes to 0 and the chosen view to 1. Afterwards progress is
    // hidden and the close button returns.
    show(chosen, 0.0);
    stateDidChange();
    std::weak_ptr<SendFeedbackViewController> weakSelf = sharedAs<SendFeedbackViewController>();
    platform::AnimationContext::runAnimationGroup(
        [this, chosen] {
            setAlpha(progressContainerView, 0.0);
            setAlpha(chosen, 1.0);
        },
        [weakSelf] {
            auto self = weakSelf.lock();
            if (!self) return;
            hide(self->progressContainerView);
            self->setCloseButtonHidden(false);
            self->stateDidChange();
        });
}

bool SendFeedbackViewController::relaunchOnce(const std::shared_ptr<Object>& sender) {
    // Once a relaunch has succeeded it is never asked for again, and closeAction stops quitting.
    if (relaunched_) return true;
    auto recovery = FeedbackEnvironment::recovery();
    // relaunched_ stays false here, so closeAction with no recovery object just closes the window.
    if (!recovery) return true;
    relaunched_ = recovery->relaunchApplication(sender);
    // The failure message shows exactly while the last relaunch attempt failed.
    if (auto message = relaunchFailedTextField.lock()) message->setHidden(relaunched_);
    stateDidChange();
    return relaunched_;
}

void SendFeedbackViewController::cancelAction(const std::shared_ptr<Object>&) {
    // The form is captured weakly; a form already released makes this do nothing.
    const auto finish = [weakSelf = std::weak_ptr<SendFeedbackViewController>(sharedAs<SendFeedbackViewController>())] {
        auto self = weakSelf.lock();
        if (!self) return;
        // The cancelled request still completes, as a failure, and its completion shows the
        // outcome; a send cancelled before it was posted sends nothing.
        // Until then, the process waits for that report before it ends.
        if (auto request = std::exchange(self->currentRequest_, nullptr)) {
            // Only a request that was actually posted has a flag, so a send cancelled before
            // posting adds nothing to the pending reports.
            if (auto cancelled = std::exchange(self->currentCancelled_, nullptr)) {
                *cancelled = true;
                PendingFeedbackReports::begin();
            }
            // The flag and the count are set before cancelling, so the completion, which reads the
            // flag on the main queue, always balances them.
            request->cancel();
        }
        // Clearing sending_ without changing the generation makes the deferred steps of
        // submitAction stop.
        self->sending_ = false;
        // Progress fades out, is hidden, and the close button shows again.
        platform::AnimationContext::runAnimationGroup([self] { setAlpha(self->progressContainerView, 0.0); },
                                                      [weakSelf] {
                                                          auto form = weakSelf.lock();
                                                          if (!form) return;
                                                          hide(form->progressContainerView);
                                                          form->setCloseButtonHidden(false);
                                                          form->stateDidChange();
                                                      });
    };
    // A synchronous dispatch to the main queue from the main thread would deadlock, so the main
    // thread runs it directly.
    if (platform::isMainThread())
        finish();
    else
        platform::DispatchQueue::main()->sync(finish);
}

void SendFeedbackViewController::closeAction(const std::shared_ptr<Object>& sender) {
    // Once the main instance runs again, quitting would end it too: only the form goes.
    if (feedbackMode_ == FeedbackMode::crashInitiated && !relaunched_)
        if (auto recovery = FeedbackEnvironment::recovery()) {
            // Recovery ends every instance, so the window is not closed here.
            recovery->quit(sender);
            return;
        }
    // Reached in user mode, after a successful relaunch, or when there is no recovery object.
    closeWindow();
}

void SendFeedbackViewController::launchAction(const std::shared_ptr<Object>& sender) {
    // A failed relaunch keeps the form open with its failure message shown.
    if (!relaunchOnce(sender)) return;
    closeWindow();
}

bool SendFeedbackViewController::tryToPerform(const std::string& selector, const std::shared_ptr<Object>& sender) {
    // Both selector spellings reach submitAction, and the press always counts as handled.
    if (selector == "submitAction:error:" || selector == "submitAction:") {
        submitAction(sender);  // a failure is already reported
        return true;
    }
    if (selector == "cancelAction:") cancelAction(sender);
    else if (selector == "closeAction:") closeAction(sender);
    else if (selector == "launchAction:") launchAction(sender);
    else return ViewController::tryToPerform(selector, sender);
    return true;
}

bool SendFeedbackViewController::setOutlet(const std::string& name, const std::shared_ptr<Object>& object) {
    // The object is cast to the outlet's element type. A wrong type is refused and leaves the
    // outlet unchanged.
    const auto take = [&](auto& outlet) {
        using Target = typename std::remove_reference_t<decltype(outlet)>::element_type;
        auto typed = std::dynamic_pointer_cast<Target>(object);
        if (!typed) return false;
        outlet = typed;
        return true;
    };
    if (name == "popUpButton") return take(popUpButton);
    if (name == "progressContainerView") return take(progressContainerView);
    if (name == "successContainerView") return take(successContainerView);
    if (name == "failedContainerView") return take(failedContainerView);
    if (name == "emailTextField") return take(emailTextField);
    if (name == "subjectTextField") return take(subjectTextField);
    if (name == "descriptionTextField") return take(descriptionTextField);
    if (name == "submitButton") return take(submitButton);
    if (name == "reportButton") return take(reportButton);
    if (name == "userInitiatedTextField") return take(userInitiatedTextField);
    if (name == "crashInitiatedTextField") return take(crashInitiatedTextField);
    if (name == "userInitiatedStackView") return take(userInitiatedStackView);
    if (name == "crashInitiatedStackView") return take(crashInitiatedStackView);
    if (name == "relaunchFailedTextField") return take(relaunchFailedTextField);
    // Names not handled here go to the base class.
    return ViewController::setOutlet(name, object);
}

void SendFeedbackViewController::setCloseButtonHidden(bool hidden) {
    // Before the view loads there is no window, so nothing happens and no change is announced.
    if (!isViewLoaded()) return;
    if (auto window = view()->window())
        if (auto close = window->standardWindowButton(platform::WindowButton::closeButton)) {
            close->setHidden(hidden);
            stateDidChange();
        }
}

void SendFeedbackViewController::closeWindow() {
    if (!isViewLoaded()) return;
    auto window = view()->window();
    if (!window) return;
    // The form closes through its window's controller when there is one, otherwise through the
    // window itself.
    if (auto controller = window->windowController())
        controller->close();
    else
        window->close();
}

void SendFeedbackViewController::stateDidChange() {
    if (!isViewLoaded()) return;
    // The window is told its content changed only once the view is loaded and in a window.
    if (auto window = view()->window()) window->contentDidChange();
}

std::string SendFeedbackViewController::contentDescription() const {
    return FeedbackFormDescription::describe(*this);
}

} // namespace velmora

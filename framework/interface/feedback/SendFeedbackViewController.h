#pragma once
// The feedback form: the user writes to the helpdesk, in user mode from the status menu or in
// crash mode from the observer process. It judges its three fields as the user leaves each,
// enables both send buttons only when all three are valid, posts one ticket at a time through
// the application's helpdesk handler and shows progress, then success or failure. It is the
// delegate of its fields. Its content description (traced by the window server) is the form's
// visible state. Main thread only; post completions hop to the main queue.
#include "framework/interface/helpdesk/FeedbackMode.h"
#include "platform/appkit/Color.h"
#include "platform/appkit/TextFieldDelegate.h"
#include "platform/appkit/ViewController.h"
#include "platform/foundation/Error.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Button;
class PopUpButton;
class StackView;
class Storyboard;
class TextField;
class View;
class WindowController;
}

namespace velmora {

class FeedbackTicketRequestProtocol;
class FreshdeskFeedbackTicket;
class VerifiableTextField;

class SendFeedbackViewController : public platform::ViewController, public platform::TextFieldDelegate {
public:
    static constexpr const char* storyboardName = "Feedback";
    static constexpr const char* otherItemTitle = "Other";
    static constexpr const char* noneItemTitle = "None";
    static constexpr const char* subjectErrorText = "A subject with a minimum length of 5 characters must be entered.";
    static constexpr const char* descriptionErrorText =
        "A description with a minimum length of 5 characters must be entered.";
    static constexpr const char* ticketMetadataKey = "ticket";
    static constexpr std::int64_t minimumTextLength = 5;

    // The background of a field judged invalid.
    static platform::Color invalidFieldColor();

    // Shows the form in `withMode`; the window controller it showed, or null when the form
    // cannot be opened. The caller keeps the controller.
    static std::shared_ptr<platform::WindowController> openFeedbackWindow(
        FeedbackMode withMode, const std::shared_ptr<platform::Object>& sender = nullptr);
    // The same from a given storyboard (its initial controller).
    static std::shared_ptr<platform::WindowController> openFeedbackWindow(
        const std::shared_ptr<platform::Storyboard>& storyboard, FeedbackMode withMode,
        const std::shared_ptr<platform::Object>& sender);
    // Makes the form's classes known to interface files. Done once; any thread.
    static void registerInterfaceClasses();

    // Outlets, held without ownership (the window's view tree owns them).
    std::weak_ptr<platform::PopUpButton> popUpButton;
    std::weak_ptr<platform::View> progressContainerView;
    std::weak_ptr<platform::View> successContainerView;
    std::weak_ptr<platform::View> failedContainerView;
    std::weak_ptr<VerifiableTextField> emailTextField;
    std::weak_ptr<VerifiableTextField> subjectTextField;
    std::weak_ptr<VerifiableTextField> descriptionTextField;
    std::weak_ptr<platform::Button> submitButton;
    std::weak_ptr<platform::Button> reportButton;
    std::weak_ptr<platform::TextField> userInitiatedTextField;
    std::weak_ptr<platform::TextField> crashInitiatedTextField;
    std::weak_ptr<platform::StackView> userInitiatedStackView;
    std::weak_ptr<platform::StackView> crashInitiatedStackView;
    // Shown while the main application could not be relaunched (crash mode).
    std::weak_ptr<platform::TextField> relaunchFailedTextField;
    static constexpr bool progressAnimate = true;

    FeedbackMode feedbackMode() const { return feedbackMode_; }
    // Every assignment updates the mode display.
    void setFeedbackMode(FeedbackMode mode);
    std::shared_ptr<FeedbackTicketRequestProtocol> currentRequest() const { return currentRequest_; }

    void updateFeedbackMode();
    void updateSubmitButton(const std::shared_ptr<platform::Object>& sender);
    // The ticket the form would send now.
    FreshdeskFeedbackTicket ticket() const;

    // Actions (the storyboard's buttons send them by selector name through tryToPerform).
    // submitAction fails only when there is no helpdesk handler. In crash mode the form asks the
    // observer process for one main instance; until it runs, Quit ends every instance, and from
    // then on every way out of the form (its buttons, the window's close button) closes the form
    // only. A relaunch that fails keeps the form open, says so and can be asked again. Once the
    // helpdesk has accepted a ticket the form sends nothing more (its send buttons stay disabled).
    // A cancelled send's failure is reported once when its request completes, also when the form
    // was closed before: an ending process waits for it (PendingFeedbackReports).
    std::optional<platform::Error> submitAction(const std::shared_ptr<platform::Object>& sender);
    void cancelAction(const std::shared_ptr<platform::Object>& sender);
    void closeAction(const std::shared_ptr<platform::Object>& sender);
    void launchAction(const std::shared_ptr<platform::Object>& sender);

    bool control(const std::shared_ptr<platform::Control>& control, const platform::Value& isValidObject) override;
    bool control(const std::shared_ptr<platform::Control>& control, const std::string& didFailToFormatString,
                 const std::optional<std::string>& errorDescription) override;

    void viewDidLoad() override;
    bool setOutlet(const std::string& name, const std::shared_ptr<platform::Object>& object) override;
    bool tryToPerform(const std::string& selector, const std::shared_ptr<platform::Object>& sender) override;
    std::string contentDescription() const override;

private:
    void setCloseButtonHidden(bool hidden);
    void closeWindow();
    void stateDidChange();
    void postTicket(std::uint64_t generation, const FreshdeskFeedbackTicket& sent,
                    const std::shared_ptr<platform::Object>& sender);
    bool isCurrentSend(std::uint64_t generation) const;
    void finishPost(std::uint64_t generation, bool succeeded, const std::shared_ptr<platform::Object>& sender);
    // Asks for the main instance unless this form already has one running; whether it runs.
    // Without an observer-mode object there is nothing to relaunch.
    bool relaunchOnce(const std::shared_ptr<platform::Object>& sender);

    FeedbackMode feedbackMode_ = FeedbackMode::userInitiated;
    std::shared_ptr<FeedbackTicketRequestProtocol> currentRequest_;
    // A send is under way (from the press until its completion or a cancel), so a second press
    // does nothing; the generation tells the latest send's completion from an earlier one's.
    bool sending_ = false;
    std::uint64_t generation_ = 0;
    // The main instance was relaunched for this form: from now on the form closes only itself.
    bool relaunched_ = false;
    // The helpdesk accepted a ticket from this form: it is not sent again.
    bool delivered_ = false;
    // Set when the current request is cancelled, so its completion's report is awaited
    // (PendingFeedbackReports) until it has been made. Shared with the completion.
    std::shared_ptr<bool> currentCancelled_;
};

} // namespace velmora

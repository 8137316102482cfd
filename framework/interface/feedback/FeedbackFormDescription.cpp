/*
 * Renders a SendFeedbackViewController as one trace line by reading its outlets and state. Small
 * helpers turn a view into "shows or not", a field into its verification, validity, background
 * name and error text, and locate the form's window. describe joins these in a fixed order. Every
 * outlet is weak, and a missing one is reported as "missing" or left out rather than failing.
 */
#include "framework/interface/feedback/FeedbackFormDescription.h"

#include "framework/interface/feedback/SendFeedbackViewController.h"
#include "framework/interface/feedback/VerifiableTextField.h"
#include "platform/appkit/Button.h"
#include "platform/appkit/StackView.h"
#include "platform/appkit/Window.h"

#include <vector>

namespace velmora {

namespace {

// Visible means the view still exists and neither it nor any ancestor is hidden.
bool shows(const std::weak_ptr<platform::View>& outlet) {
    auto view = outlet.lock();
    return view && !view->isHiddenOrHasHiddenAncestor();
}

// An empty optional means the field has no background of its own. Colours are named only by exact
// equality with the two known values.
std::string colorName(const std::optional<platform::Color>& color) {
    if (!color) return "default";
    if (*color == platform::Color::white()) return "white";
    if (*color == SendFeedbackViewController::invalidFieldColor()) return "light red";
    return "other colour";
}

// Checks go in order: a gone field reads "missing", then a never-verified field reads "unchecked"
// whatever its colour. Only after that come validity, colour and the error label.
std::string fieldState(const char* name, const std::weak_ptr<VerifiableTextField>& outlet) {
    std::string text = name;
    auto field = outlet.lock();
    if (!field) return text + " missing";
    if (!field->hasBeenVerified) return text + " unchecked";
    text += field->isValid() ? " valid " : " invalid ";
    text += colorName(field->backgroundColor());
    // The error label's text is added only for an invalid field.
    if (auto label = field->errorLabel.lock(); label && !field->isValid()) text += " \"" + label->stringValue() + "\"";
    return text;
}

// The progress view is tried first, then the email field, and the first one attached to a window
// wins. The result is null when neither is.
std::shared_ptr<platform::Window> windowOf(const SendFeedbackViewController& form) {
    for (const std::weak_ptr<platform::View>& outlet :
         {std::weak_ptr<platform::View>(form.progressContainerView), std::weak_ptr<platform::View>(form.emailTextField)})
        if (auto view = outlet.lock())
            if (auto window = view->window()) return window;
    return nullptr;
}

} // namespace

std::string FeedbackFormDescription::describe(const SendFeedbackViewController& form) {
    std::string text = "feedback form (";
    // Every mode other than crashInitiated reads "user".
    text += form.feedbackMode() == FeedbackMode::crashInitiated ? "crash" : "user";
    text += " mode): showing ";
    std::vector<std::string> parts;
    // The order of this table is the order of the parts in the text.
    const std::pair<const char*, std::weak_ptr<platform::View>> views[] = {
        {"user controls", form.userInitiatedStackView}, {"crash controls", form.crashInitiatedStackView},
        {"progress", form.progressContainerView},       {"success", form.successContainerView},
        {"failure", form.failedContainerView},
        {"relaunch failed", form.relaunchFailedTextField},
    };
    for (const auto& [name, outlet] : views)
        if (shows(outlet)) parts.emplace_back(name);
    // When no part is visible, the line says "showing nothing".
    if (parts.empty()) parts.emplace_back("nothing");
    for (std::size_t i = 0; i < parts.size(); ++i) text += (i ? ", " : "") + parts[i];
    text += "; " + fieldState("email", form.emailTextField) + ", " + fieldState("subject", form.subjectTextField) +
            ", " + fieldState("description", form.descriptionTextField);
    auto submit = form.submitButton.lock();
    auto report = form.reportButton.lock();
    // Either enabled button counts as "send enabled".
    const bool enabled = (submit && submit->isEnabled()) || (report && report->isEnabled());
    text += enabled ? "; send enabled" : "; send disabled";
    // The close-button part is left out when there is no window or no close button.
    if (auto window = windowOf(form))
        if (auto close = window->standardWindowButton(platform::WindowButton::closeButton))
            text += close->isHidden() ? "; close button hidden" : "; close button shown";
    // The ticket has been posted and its request is running (it can be cancelled now).
    if (form.currentRequest()) text += "; request under way";
    return text;
}

} // namespace velmora

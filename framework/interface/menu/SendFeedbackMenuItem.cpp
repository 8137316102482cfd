/*
 * Opens the user-initiated feedback form through the injected opener and keeps the window
 * controller it returns, so the next choice can close that window before opening another.
 */
#include "framework/interface/menu/SendFeedbackMenuItem.h"

#include "framework/interface/feedback/SendFeedbackViewController.h"
#include "platform/appkit/WindowController.h"

namespace velmora {

SendFeedbackMenuItem::SendFeedbackMenuItem(FormOpener opener) : MenuItem(title, ""), opener_(std::move(opener)) {}

SendFeedbackMenuItem::FormOpener SendFeedbackMenuItem::defaultOpener() {
    return [](FeedbackMode mode, const std::shared_ptr<platform::Object>& sender) {
        return SendFeedbackViewController::openFeedbackWindow(mode, sender);
    };
}

void SendFeedbackMenuItem::actionFromMenuItem(const std::shared_ptr<MenuItem>&) {
    // Closing first leaves at most one form from this item open.
    if (windowController_) windowController_->close();
    auto self = std::static_pointer_cast<MenuItem>(shared_from_this());
    auto opened = opener_ ? opener_(FeedbackMode::userInitiated, self) : nullptr;
    if (opened) opened->showWindow(self);
    // A failed open stores null, so the next choice has nothing to close.
    windowController_ = std::move(opened);
}

} // namespace velmora

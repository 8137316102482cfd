#include "framework/interface/menu/SendFeedbackMenuItem.h"

#include "framework/interface/feedback/SendFeedbackViewController.h"
#include "platform/appkit/WindowController.h"

namespace velmora {

void SendFeedbackMenuItem::actionFromMenuItem(const std::shared_ptr<MenuItem>&) {
    if (windowController_) windowController_->close();
    auto self = std::static_pointer_cast<MenuItem>(shared_from_this());
    auto opened = SendFeedbackViewController::openFeedbackWindow(FeedbackMode::userInitiated, self);
    if (opened) opened->showWindow(self);
    windowController_ = std::move(opened);
}

} // namespace velmora

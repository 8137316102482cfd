#include "framework/interface/feedback/SendFeedbackViewController.h"

#include "platform/appkit/WindowController.h"

namespace velmora {

std::shared_ptr<platform::WindowController> SendFeedbackViewController::openFeedbackWindow(
    FeedbackMode, const std::shared_ptr<platform::Object>&) {
    return nullptr;
}

} // namespace velmora

#pragma once
// The feedback form: the user writes to the helpdesk, in user mode from the status menu or in
// crash mode from the observer process. Main thread.
#include "framework/interface/helpdesk/FeedbackMode.h"
#include "platform/appkit/ViewController.h"

#include <memory>

namespace platform {
class WindowController;
}

namespace velmora {

class SendFeedbackViewController : public platform::ViewController {
public:
    // Shows the form in `withMode`; the window controller it showed, or null when the form
    // cannot be opened. The caller keeps the controller.
    static std::shared_ptr<platform::WindowController> openFeedbackWindow(
        FeedbackMode withMode, const std::shared_ptr<platform::Object>& sender = nullptr);
};

} // namespace velmora

#pragma once
// "Send Feedback...": opens the user-mode feedback form, closing the one it opened before. Main
// thread.
#include "framework/interface/menu/MenuItem.h"

namespace platform {
class WindowController;
}

namespace velmora {

class SendFeedbackMenuItem : public MenuItem {
public:
    static constexpr const char* title = "Send Feedback...";

    SendFeedbackMenuItem() : MenuItem(title, "") {}

    // The controller of the form opened last; null at first or when the form could not open.
    const std::shared_ptr<platform::WindowController>& windowController() const { return windowController_; }

    void actionFromMenuItem(const std::shared_ptr<MenuItem>& fromMenuItem) override;

private:
    std::shared_ptr<platform::WindowController> windowController_;
};

} // namespace velmora

#pragma once
// A window controller whose visible windows give the application a Dock icon: showing its window
// first announces "TZWindowWillShowNotification", and the application object switches the
// activation policy while such a window is visible. Main thread only.
#include "platform/appkit/WindowController.h"

#include <memory>

namespace velmora {

class TZWindowController : public platform::WindowController {
public:
    static constexpr const char* willShowNotification = "TZWindowWillShowNotification";

    explicit TZWindowController(std::shared_ptr<platform::Window> window = nullptr);

    // Subclasses that must not promote the application answer false.
    virtual bool shouldPostNotification() const { return true; }

    void showWindow(const std::shared_ptr<platform::Object>& sender) override;
};

} // namespace velmora

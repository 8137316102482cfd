/*
 * Posts the will-show notification before the base controller shows the window, so observers hear
 * of it first.
 */
#include "framework/core/app/TZWindowController.h"

#include "platform/foundation/NotificationCenter.h"

namespace velmora {

TZWindowController::TZWindowController(std::shared_ptr<platform::Window> window)
    : platform::WindowController(std::move(window)) {}

void TZWindowController::showWindow(const std::shared_ptr<platform::Object>& sender) {
    // Subclasses answering false show their window without posting, so the application object is
    // not prompted to update the Dock icon.
    if (shouldPostNotification()) platform::NotificationCenter::defaultCenter().post(willShowNotification);
    platform::WindowController::showWindow(sender);
}

} // namespace velmora

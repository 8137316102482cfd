/*
 * Accepts a window-list entry only when its owner process id is exactly a 32-bit integer equal to
 * this factory's pid, then leaves the remaining checks to ApplicationWindow::make.
 */
#include "framework/display/window/ApplicationWindowFactory.h"

#include "framework/display/window/ApplicationWindow.h"
#include "framework/display/window/WindowInfoKeys.h"

namespace velmora {

std::shared_ptr<const ApplicationWindowProtocol> ApplicationWindowFactory::applicationWindow(
    const platform::Dictionary& fromDictionary) const {
    const auto* owner = fromDictionary.find(WindowInfoKeys::ownerPID);
    if (!owner) return nullptr;
    auto ownerPid = exactInt32(*owner);
    if (!ownerPid || *ownerPid != pid_) return nullptr;
    return ApplicationWindow::make(fromDictionary);
}

} // namespace velmora

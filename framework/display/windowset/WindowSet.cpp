/*
 * Groups at most one poll window and one presenter window. make picks them out of a mixed list by
 * their protocol, and closeAll closes the poll window before the presenter window.
 */
#include "framework/display/windowset/WindowSet.h"

namespace velmora {

void WindowSetProtocol::closeAll() const {
    // Copies first: closing runs the will-close handling, which may release the caller's set.
    const auto poll = velmoraWindow();
    const auto presenter = presenterWindow();
    if (poll) poll->close();
    if (presenter) presenter->close();
}

std::shared_ptr<WindowSet> WindowSet::make(const std::vector<std::shared_ptr<WindowProtocol>>& windows) {
    std::shared_ptr<VelmoraWindowProtocol> poll;
    std::shared_ptr<PresenterWindowProtocol> presenter;
    for (const auto& window : windows) {
        // The continue keeps a window that is of both kinds from also filling the presenter slot.
        if (!poll)
            if (auto candidate = std::dynamic_pointer_cast<VelmoraWindowProtocol>(window)) {
                poll = std::move(candidate);
                continue;
            }
        if (!presenter)
            if (auto candidate = std::dynamic_pointer_cast<PresenterWindowProtocol>(window)) presenter = std::move(candidate);
    }
    // A presenter window alone gives no set.
    if (!poll) return nullptr;
    return std::shared_ptr<WindowSet>(new WindowSet(std::move(poll), std::move(presenter)));
}

} // namespace velmora

#pragma once
// The one window set: strong references to its windows, so they live while the set is kept.
// Immutable; main thread only.
#include "framework/display/windowset/WindowSetProtocol.h"
#include "framework/display/windows/WindowProtocol.h"

#include <memory>
#include <vector>

namespace velmora {

class WindowSet final : public WindowSetProtocol {
public:
    // The first poll window and the first presenter window of the list; later ones of a kind are
    // not kept. Null when the list holds no poll window.
    static std::shared_ptr<WindowSet> make(const std::vector<std::shared_ptr<WindowProtocol>>& windows);

    std::shared_ptr<VelmoraWindowProtocol> velmoraWindow() const override { return velmoraWindow_; }
    std::shared_ptr<PresenterWindowProtocol> presenterWindow() const override { return presenterWindow_; }

private:
    WindowSet(std::shared_ptr<VelmoraWindowProtocol> velmoraWindow, std::shared_ptr<PresenterWindowProtocol> presenterWindow)
        : velmoraWindow_(std::move(velmoraWindow)), presenterWindow_(std::move(presenterWindow)) {}

    const std::shared_ptr<VelmoraWindowProtocol> velmoraWindow_;
    const std::shared_ptr<PresenterWindowProtocol> presenterWindow_;
};

} // namespace velmora

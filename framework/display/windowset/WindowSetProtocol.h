#pragma once
// The open windows of one slide: the poll window and, for Keynote, the presenter window.
// Main thread only.
#include "framework/display/windows/PresenterWindowProtocol.h"
#include "framework/display/windows/VelmoraWindowProtocol.h"

#include <memory>

namespace velmora {

class WindowSetProtocol {
public:
    WindowSetProtocol() = default;
    WindowSetProtocol(const WindowSetProtocol&) = delete;
    WindowSetProtocol& operator=(const WindowSetProtocol&) = delete;
    virtual ~WindowSetProtocol() = default;

    virtual std::shared_ptr<VelmoraWindowProtocol> velmoraWindow() const = 0;
    virtual std::shared_ptr<PresenterWindowProtocol> presenterWindow() const = 0;

    // Closes the poll window, then the presenter window. The will-close handling may drop the
    // caller's stored set meanwhile; this works on the windows it holds itself.
    void closeAll() const;
};

} // namespace velmora

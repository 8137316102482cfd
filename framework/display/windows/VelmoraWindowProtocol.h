#pragma once
// The poll window as the rest of the system sees it. Main thread only.
#include "framework/display/windows/WindowProtocol.h"

#include <memory>

namespace platform {
class Event;
class WindowDelegate;
} // namespace platform

namespace velmora {

class Display;
class VelmoraWindowPresentationActionDelegate;
class WebViewControllerProtocol;

class VelmoraWindowProtocol : public virtual WindowProtocol {
public:
    // Null when the content view controller is not a web view controller.
    virtual std::shared_ptr<WebViewControllerProtocol> webViewController() const = 0;
    virtual std::shared_ptr<VelmoraWindowPresentationActionDelegate> presentationActionDelegate() const = 0;
    // The screen the window is on now; null when on none.
    virtual std::shared_ptr<const Display> screenDisplay() const = 0;
    virtual std::shared_ptr<platform::WindowDelegate> delegate() const = 0;
    // True when the event became an action: the event is to be swallowed and the window closes
    // on a later turn of the main queue.
    virtual bool responds(const std::shared_ptr<platform::Event>& toEvent) = 0;
};

} // namespace velmora

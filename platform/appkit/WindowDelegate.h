#pragma once
// What a window tells its delegate. Main thread only.
namespace platform {

struct Notification;

class WindowDelegate {
public:
    WindowDelegate() = default;
    virtual ~WindowDelegate() = default;
    WindowDelegate(const WindowDelegate&) = delete;
    WindowDelegate& operator=(const WindowDelegate&) = delete;

    // The window is about to close; the notification's object is the window, still visible.
    virtual void windowWillClose(const Notification& notification);
};

} // namespace platform

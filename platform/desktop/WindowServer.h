#pragma once
// The desktop's window server: the screens and every window on them, ours and the simulated
// applications', in z-order. Higher layers lie in front of lower ones; within a layer the window
// ordered front last is in front. Opening, closing and visible changes of windows are traced
// ("window: ..."). Any thread; reads return snapshots.
#include "platform/desktop/DesktopScreen.h"
#include "platform/desktop/DesktopWindow.h"

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

class WindowServer {
public:
    WindowServer() = default;
    WindowServer(const WindowServer&) = delete;
    WindowServer& operator=(const WindowServer&) = delete;

    // Screens, the main screen first. A displayId of 0 is replaced by the next free identifier
    // (1, 2, ...); the identifier is returned. An identifier already in use replaces that screen.
    std::uint32_t addScreen(DesktopScreen screen);
    bool removeScreen(std::uint32_t displayId);
    std::vector<DesktopScreen> screens() const;
    std::optional<DesktopScreen> screen(std::uint32_t displayId) const;
    // The screen holding the largest part of the rectangle; among equal areas the later one in
    // the list. None only without screens.
    std::optional<DesktopScreen> screenContaining(const Rect& bounds) const;

    // Puts the window in front of the other windows of its layer and returns its number (the
    // given one, or a new one when it is 0 or already taken). Traced when it is on screen.
    std::uint32_t addWindow(DesktopWindow window);
    // Traced when it was on screen. False for an unknown number.
    bool removeWindow(std::uint32_t number);
    // Changes a window in place (its number stays). Traced when it appears, disappears, moves
    // or shows something else. False for an unknown number.
    bool updateWindow(std::uint32_t number, const std::function<void(DesktopWindow&)>& change);
    // Moves the window to the front (or the back) of its layer.
    bool orderFront(std::uint32_t number);
    bool orderBack(std::uint32_t number);

    // Runs `then` once, after the next window is added, removed or changed, on the thread that
    // did it (outside the server's lock). Lets a scenario wait for what the screen shows. The
    // number returned takes it back (cancelAfterNextChange) while it has not run.
    std::uint64_t afterNextChange(std::function<void()> then);
    void cancelAfterNextChange(std::uint64_t waiter);

    // Every window, front-most first.
    std::vector<DesktopWindow> windows() const;
    std::vector<DesktopWindow> windowsOf(pid_t ownerPid) const;
    std::optional<DesktopWindow> window(std::uint32_t number) const;
    // The front-most on-screen, not fully transparent window containing the point.
    std::optional<DesktopWindow> windowAt(Point point) const;

private:
    struct Change;
    std::size_t insertionIndex(std::int64_t layer) const;  // under mutex_
    void changed();                                         // takes mutex_
    std::string placeText(const Rect& bounds) const;        // takes mutex_
    std::string placeText(const DesktopWindow& window) const;  // with its level; takes mutex_

    mutable std::mutex mutex_;
    std::vector<DesktopScreen> screens_;
    std::vector<DesktopWindow> windows_;  // front-most first
    std::uint32_t nextWindowNumber_ = 100;
    std::vector<std::pair<std::uint64_t, std::function<void()>>> changeWaiters_;
    std::uint64_t nextChangeWaiter_ = 1;
};

} // namespace platform

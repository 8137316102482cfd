/*
 * Keeps screens and windows in vectors guarded by one mutex, with windows_ front-most first and
 * sorted by descending layer. Each mutation locks only while it edits the vectors. After the lock
 * is released it writes "window" trace lines and calls changed(), which runs the one-shot waiters.
 * That order matters because placeText locks mutex_ again through screenContaining, and a waiter
 * may call back into the server. Reads copy out under the lock. Window numbers stay unique:
 * addWindow assigns one from 100 upward when needed, and updateWindow restores the number after a
 * change.
 */
#include "platform/desktop/WindowServer.h"

#include "platform/desktop/Trace.h"

#include <algorithm>
#include <charconv>

namespace platform {
namespace {

// The text a trace line gives for what a window shows: its content string, or the picture's
// description when the content is empty.
std::string shown(const DesktopWindow& window) {
    return window.content.empty() ? window.picture.description() : window.content;
}

// Builds for example "#101 of pid 42" for an owner without a name, and appends the quoted window
// name only when one is set and non-empty.
std::string label(const DesktopWindow& window) {
    std::string text = "#" + std::to_string(window.number) + " of " +
                       (window.ownerName.empty() ? "pid " + std::to_string(window.ownerPid) : window.ownerName);
    if (window.name && !window.name->empty()) text += " \"" + *window.name + "\"";
    return text;
}

// "(x, y, width, height)" with plain numbers, as a person reads them.
std::string rectText(const Rect& rect) {
    // std::to_chars in fixed format without a precision gives the shortest digits that read back
    // exactly, so 10.0 prints "10" and 0.5 prints "0.5".
    auto number = [](double value) {
        char buffer[32];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
        return std::string(buffer, result.ptr);
    };
    return "(" + number(rect.minX()) + ", " + number(rect.minY()) + ", " + number(rect.width()) + ", " +
           number(rect.height()) + ")";
}

// Ties go to the later screen because of >=. Starting from -1 lets even a zero overlap pick a
// screen, so a rectangle touching no screen gets the last one listed; the result is empty only
// when there are no screens.
std::optional<DesktopScreen> largestPart(const std::vector<DesktopScreen>& screens, const Rect& bounds) {
    std::optional<DesktopScreen> best;
    double bestArea = -1;
    for (const auto& screen : screens) {
        const double area = screen.bounds.intersection(bounds).area();
        if (area >= bestArea) {
            bestArea = area;
            best = screen;
        }
    }
    return best;
}

}  // namespace

// With ids 1 and 3 taken, a screen given id 0 gets 2, the lowest free id. An id already present
// overwrites that screen in its place instead of adding a second entry.
std::uint32_t WindowServer::addScreen(DesktopScreen screen) {
    std::lock_guard lock(mutex_);
    if (screen.displayId == 0) {
        std::uint32_t id = 1;
        while (std::any_of(screens_.begin(), screens_.end(), [&](auto& s) { return s.displayId == id; })) ++id;
        screen.displayId = id;
    }
    auto existing = std::find_if(screens_.begin(), screens_.end(), [&](auto& s) { return s.displayId == screen.displayId; });
    if (existing != screens_.end())
        *existing = screen;
    else
        screens_.push_back(screen);
    return screen.displayId;
}

bool WindowServer::removeScreen(std::uint32_t displayId) {
    std::lock_guard lock(mutex_);
    return std::erase_if(screens_, [&](auto& s) { return s.displayId == displayId; }) > 0;
}

std::vector<DesktopScreen> WindowServer::screens() const {
    std::lock_guard lock(mutex_);
    return screens_;
}

std::optional<DesktopScreen> WindowServer::screen(std::uint32_t displayId) const {
    std::lock_guard lock(mutex_);
    for (const auto& screen : screens_)
        if (screen.displayId == displayId) return screen;
    return std::nullopt;
}

std::optional<DesktopScreen> WindowServer::screenContaining(const Rect& bounds) const {
    std::lock_guard lock(mutex_);
    return largestPart(screens_, bounds);
}

std::string WindowServer::placeText(const Rect& bounds) const {
    auto screen = screenContaining(bounds);
    std::string text = screen ? "on screen " + std::to_string(screen->displayId) + " " : std::string("off screen ");
    return text + "at " + rectText(bounds);
}

std::string WindowServer::placeText(const DesktopWindow& window) const {
    // Ordinary windows say nothing of their level; floating ones (ours over a show) do.
    const std::string level = window.layer != 0 ? " level " + std::to_string(window.layer) : std::string();
    return placeText(window.bounds) + level;
}

// Relies on windows_ staying sorted by descending layer: for layers [3, 0, 0] a new layer-0 window
// gets index 1, behind the layer-3 window.
std::size_t WindowServer::insertionIndex(std::int64_t layer) const {
    // In front of every window of the same or a lower layer.
    std::size_t index = 0;
    while (index < windows_.size() && windows_[index].layer > layer) ++index;
    return index;
}

std::uint64_t WindowServer::afterNextChange(std::function<void()> then) {
    // An empty function registers nothing and returns 0; waiter numbers start at 1, so 0 never
    // names a registered waiter.
    if (!then) return 0;
    std::lock_guard lock(mutex_);
    const auto waiter = nextChangeWaiter_++;
    changeWaiters_.emplace_back(waiter, std::move(then));
    return waiter;
}

void WindowServer::cancelAfterNextChange(std::uint64_t waiter) {
    std::function<void()> dropped;  // released outside the lock: it may own anything
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(changeWaiters_.begin(), changeWaiters_.end(), [&](auto& w) { return w.first == waiter; });
        if (it == changeWaiters_.end()) return;
        dropped = std::move(it->second);
        changeWaiters_.erase(it);
    }
}

void WindowServer::changed() {
    std::vector<std::pair<std::uint64_t, std::function<void()>>> waiters;
    {
        std::lock_guard lock(mutex_);
        // The whole list is taken under the lock and run outside it, so each waiter runs once. A
        // waiter that registers again during its call lands in the emptied list and waits for the
        // following change.
        waiters.swap(changeWaiters_);
    }
    for (auto& waiter : waiters) waiter.second();
}

std::uint32_t WindowServer::addWindow(DesktopWindow window) {
    std::uint32_t number;
    {
        std::lock_guard lock(mutex_);
        auto taken = [&](std::uint32_t n) {
            return std::any_of(windows_.begin(), windows_.end(), [&](auto& w) { return w.number == n; });
        };
        // A taken number is not rejected: the window gets a fresh one. Explicit numbers are
        // skipped too, so an explicit 100 pushes the next automatic number to 101.
        if (window.number == 0 || taken(window.number)) {
            while (taken(nextWindowNumber_)) ++nextWindowNumber_;
            window.number = nextWindowNumber_++;
        }
        number = window.number;
        windows_.insert(windows_.begin() + static_cast<std::ptrdiff_t>(insertionIndex(window.layer)), window);
    }
    // Emitted after the lock is released because placeText locks mutex_ again. A window added off
    // screen leaves no line but still wakes the waiters.
    if (window.onScreen)
        Trace::shared().emit("window", "opened " + label(window) + " " + placeText(window) + " showing " +
                                           shown(window));
    changed();
    return number;
}

bool WindowServer::removeWindow(std::uint32_t number) {
    DesktopWindow removed;
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(windows_.begin(), windows_.end(), [&](auto& w) { return w.number == number; });
        if (it == windows_.end()) return false;
        // Moved out under the lock so the closing line can still name the window after it has left
        // windows_.
        removed = std::move(*it);
        windows_.erase(it);
    }
    if (removed.onScreen) Trace::shared().emit("window", "closed " + label(removed));
    changed();
    return true;
}

bool WindowServer::updateWindow(std::uint32_t number, const std::function<void(DesktopWindow&)>& change) {
    DesktopWindow before, after;
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(windows_.begin(), windows_.end(), [&](auto& w) { return w.number == number; });
        if (it == windows_.end()) return false;
        before = *it;
        // change runs while mutex_ is held, so it must not call back into this server.
        change(*it);
        // Undoes any renumbering done by change, which keeps numbers unique.
        it->number = number;
        after = *it;
        // A new layer puts the window at the front of that layer; a change within the same layer
        // keeps its place in the order.
        if (after.layer != before.layer) {
            windows_.erase(it);
            windows_.insert(windows_.begin() + static_cast<std::ptrdiff_t>(insertionIndex(after.layer)), after);
        }
    }
    auto& trace = Trace::shared();
    // At most one appear or disappear line per call, and it takes precedence over move and content
    // lines. A window that stays off screen is not traced.
    if (after.onScreen && !before.onScreen) {
        trace.emit("window", "shown " + label(after) + " " + placeText(after) + " showing " + shown(after));
    } else if (!after.onScreen && before.onScreen) {
        trace.emit("window", "hidden " + label(after));
    } else if (after.onScreen) {
        if (after.bounds != before.bounds) trace.emit("window", "moved " + label(after) + " " + placeText(after.bounds));
        if (shown(after) != shown(before)) trace.emit("window", label(after) + " now showing " + shown(after));
    }
    changed();
    return true;
}

bool WindowServer::orderFront(std::uint32_t number) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(windows_.begin(), windows_.end(), [&](auto& w) { return w.number == number; });
    if (it == windows_.end()) return false;
    DesktopWindow window = std::move(*it);
    windows_.erase(it);
    // Goes before the first window of its own or a lower layer. Reordering neither traces nor
    // calls changed().
    windows_.insert(windows_.begin() + static_cast<std::ptrdiff_t>(insertionIndex(window.layer)), std::move(window));
    return true;
}

bool WindowServer::orderBack(std::uint32_t number) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(windows_.begin(), windows_.end(), [&](auto& w) { return w.number == number; });
    if (it == windows_.end()) return false;
    DesktopWindow window = std::move(*it);
    windows_.erase(it);
    // Behind every window of the same or a higher layer.
    std::size_t index = 0;
    while (index < windows_.size() && windows_[index].layer >= window.layer) ++index;
    // For layers [3, 0, 0], with the first layer-0 window ordered back, the scan over the
    // remaining [3, 0] stops at 2, the end.
    windows_.insert(windows_.begin() + static_cast<std::ptrdiff_t>(index), std::move(window));
    return true;
}

std::vector<DesktopWindow> WindowServer::windows() const {
    std::lock_guard lock(mutex_);
    return windows_;
}

std::vector<DesktopWindow> WindowServer::windowsOf(pid_t ownerPid) const {
    std::lock_guard lock(mutex_);
    std::vector<DesktopWindow> result;
    for (const auto& window : windows_)
        if (window.ownerPid == ownerPid) result.push_back(window);
    return result;
}

std::optional<DesktopWindow> WindowServer::window(std::uint32_t number) const {
    std::lock_guard lock(mutex_);
    for (const auto& window : windows_)
        if (window.number == number) return window;
    return std::nullopt;
}

std::optional<DesktopWindow> WindowServer::windowAt(Point point) const {
    std::lock_guard lock(mutex_);
    // Scanning front-most first makes the first hit the front-most window; hidden windows and
    // those with alpha 0 or below are passed over.
    for (const auto& window : windows_) {
        if (!window.onScreen || window.alpha <= 0) continue;
        const Rect& b = window.bounds;
        // Bounds are half-open: for (0, 0, 100, 50) the point (100, 10) lies outside, so two
        // adjacent windows never both claim an edge point.
        if (point.x >= b.minX() && point.x < b.maxX() && point.y >= b.minY() && point.y < b.maxY()) return window;
    }
    return std::nullopt;
}

}  // namespace platform

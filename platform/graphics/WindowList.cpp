/*
 * Builds the window list from one read of the desktop's window server per call. It chooses windows
 * by the option bits and turns each chosen window into a dictionary under the WindowInfoKey names.
 * The relative window is located first, because the above, below and including options select by
 * position relative to it in the front-to-back order.
 */
#include "platform/graphics/WindowList.h"

#include "platform/desktop/Desktop.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace {

Dictionary entryFor(const DesktopWindow& window) {
    Dictionary entry;
    // Numbers are widened to int64 for the dictionary. The title is set only when the window has
    // one, so readers must expect the key to be absent.
    entry.set(WindowInfoKey::number, static_cast<std::int64_t>(window.number));
    entry.set(WindowInfoKey::ownerPid, static_cast<std::int64_t>(window.ownerPid));
    entry.set(WindowInfoKey::ownerName, window.ownerName);
    if (window.name) entry.set(WindowInfoKey::name, *window.name);
    entry.set(WindowInfoKey::layer, window.layer);
    entry.set(WindowInfoKey::bounds, window.bounds.dictionaryRepresentation());
    entry.set(WindowInfoKey::alpha, window.alpha);
    entry.set(WindowInfoKey::isOnscreen, window.onScreen);
    return entry;
}

} // namespace

std::optional<Array> copyWindowInfo(WindowListOption options, WindowId relativeWindow) {
    const std::vector<DesktopWindow> windows = Desktop::current()->windowServer().windows();  // front-most first

    const bool above = options & kWindowListOptionOnScreenAboveWindow;
    const bool below = options & kWindowListOptionOnScreenBelowWindow;
    const bool including = options & kWindowListOptionIncludingWindow;
    const bool relative = above || below || including;

    std::ptrdiff_t relativeIndex = -1;
    if (relative) {
        auto it = std::find_if(windows.begin(), windows.end(),
                               [&](const DesktopWindow& w) { return w.number == relativeWindow; });
        // A null id, or an id no window carries, fails the whole call instead of giving an empty
        // list.
        if (relativeWindow == kNullWindowId || it == windows.end()) return std::nullopt;
        relativeIndex = it - windows.begin();
    }

    Array list;
    for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(windows.size()); ++i) {
        const DesktopWindow& window = windows[static_cast<std::size_t>(i)];
        if (relative) {
            // Index order is front to back, so "above" means a smaller index. Example: for windows
            // A, B, C, D with C relative and the above and including bits set, the result is A and
            // B when on screen, then C whether on screen or not. The on-screen-only bit is not
            // consulted in this branch.
            const bool selected = (i == relativeIndex && including) ||
                                  (i < relativeIndex && above && window.onScreen) ||
                                  (i > relativeIndex && below && window.onScreen);
            if (!selected) continue;
        } else if ((options & kWindowListOptionOnScreenOnly) && !window.onScreen) {
            continue;
        }
        // This filter runs after selection, so it can drop the relative window itself.
        if ((options & kWindowListExcludeDesktopElements) && window.layer <= kDesktopIconWindowLayer) continue;
        list.emplace_back(entryFor(window));
    }
    return list;
}

} // namespace platform

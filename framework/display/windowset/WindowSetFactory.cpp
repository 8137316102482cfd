/*
 * Builds a window set from the display set's classified windows in two passes over the same list.
 * The first pass only checks that some presentationView entry has a non-null factory, a non-null
 * window and a display, and returns null before any window is opened if none does. The second pass
 * asks each entry's factory for a window on that entry's display and collects the non-null results
 * in classifier order. These go to WindowSet::make, and every built window that the resulting set
 * does not report as its velmora or presenter window is closed before the set is returned.
 */
#include "framework/display/windowset/WindowSetFactory.h"

#include "framework/display/screen/Display.h"
#include "framework/display/windowset/WindowSet.h"

#include <algorithm>

namespace velmora {

std::shared_ptr<WindowSetProtocol> WindowSetFactory::windowSet(
    const PresentationSlideSpecificationsProtocol& basedOnSpecifications, const DisplaySetProtocol& forScreens,
    std::weak_ptr<VelmoraWindowPresentationActionDelegate> withPresentationActionDelegate,
    std::weak_ptr<platform::WindowDelegate> withWindowDelegate) const {
    const auto& classified = forScreens.classifiedWindows();

    // A presenter view alone would give a presenter window that no set owns: build nothing.
    const bool pollWindowPossible = std::any_of(classified.begin(), classified.end(), [&](const ClassifiedWindow& pair) {
        // Only presentationView entries count here, and a null window is rejected before display()
        // is called on it.
        if (pair.classification != WindowClassification::presentationView || !pair.window) return false;
        auto found = windowFactories_.find(pair.classification);
        // A map entry whose factory pointer is null counts the same as no entry.
        return found != windowFactories_.end() && found->second && pair.window->display();
    });
    if (!pollWindowPossible) return nullptr;

    std::vector<std::shared_ptr<WindowProtocol>> windows;
    for (const auto& pair : classified) {
        auto found = windowFactories_.find(pair.classification);
        // Entries without a factory, with a null factory or with a null window add nothing and
        // raise no error.
        if (found == windowFactories_.end() || !found->second || !pair.window) continue;
        auto screen = pair.window->display();
        if (!screen) continue;
        // A factory may answer null; that entry then adds no window, so the set can still come out
        // empty or null.
        if (auto window = found->second->window(basedOnSpecifications, *screen, withPresentationActionDelegate,
                                                withWindowDelegate))
            windows.push_back(std::move(window));
    }

    auto set = WindowSet::make(windows);
    // Whatever was built but is not held by the set is closed now.
    for (const auto& window : windows) {
        // When make returns null, both pointers are null and every built window fails the identity
        // test below, so all of them are closed.
        const WindowProtocol* poll = set ? set->velmoraWindow().get() : nullptr;
        const WindowProtocol* presenter = set ? set->presenterWindow().get() : nullptr;
        // Windows are kept by pointer identity with what the set reports, not by classification.
        const bool kept = window.get() == poll || (presenter && window.get() == presenter);
        if (!kept) window->close();
    }
    return set;
}

} // namespace velmora

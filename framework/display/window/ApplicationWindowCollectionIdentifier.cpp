/*
 * Turns the window server's list into window values for one process. The list query supplies the
 * raw entries, and a factory made for the slide source's process id accepts or refuses each of
 * them. Both hooks fall back to the static defaults when left empty.
 */
#include "framework/display/window/ApplicationWindowCollectionIdentifier.h"

#include "framework/display/window/ApplicationWindowFactory.h"
#include "platform/graphics/WindowList.h"

#include <algorithm>

namespace velmora {

ApplicationWindowCollectionIdentifier::ApplicationWindowCollectionIdentifier(FactoryClosure factoryClosure,
                                                                             WindowListQuery windowList)
    : factoryClosure_(factoryClosure ? std::move(factoryClosure) : FactoryClosure(&defaultFactoryClosure)),
      windowList_(windowList ? std::move(windowList) : WindowListQuery(&defaultWindowList)) {}

std::shared_ptr<const ApplicationWindowFactoryProtocol> ApplicationWindowCollectionIdentifier::defaultFactoryClosure(
    std::int32_t pid) {
    return std::make_shared<ApplicationWindowFactory>(pid);
}

std::optional<platform::Array> ApplicationWindowCollectionIdentifier::defaultWindowList() {
    return platform::copyWindowInfo(windowListOptions, platform::kNullWindowId);
}

ApplicationWindows ApplicationWindowCollectionIdentifier::applicationWindows(SlideSourceId forSlideSourceWithId) const {
    const auto list = windowList_();
    if (!list) return {};
    // One entry that is not a dictionary refuses the whole list, so the later dereference of
    // dictionaryValue always finds a dictionary.
    const bool allDictionaries =
        std::all_of(list->begin(), list->end(), [](const platform::Value& entry) { return entry.dictionaryValue(); });
    if (!allDictionaries) return {};

    // A null factory gives no windows.
    const auto factory = factoryClosure_(forSlideSourceWithId.processIdentifier);
    if (!factory) return {};
    ApplicationWindows windows;
    // Entries keep the list's order, so the result stays front-most first; refused entries are
    // skipped.
    for (const auto& entry : *list) {
        if (auto window = factory->applicationWindow(*entry.dictionaryValue())) windows.push_back(std::move(window));
    }
    return windows;
}

} // namespace velmora

/*
 * Builds an immutable window value from one window-list entry, checking bounds, name, layer and
 * number in turn and returning null at the first that is missing or of the wrong kind.
 */
#include "framework/display/window/ApplicationWindow.h"

#include "framework/display/window/WindowInfoKeys.h"

namespace velmora {

std::shared_ptr<const ApplicationWindow> ApplicationWindow::make(const platform::Dictionary& windowDictionary) {
    const auto* boundsValue = windowDictionary.find(WindowInfoKeys::bounds);
    if (!boundsValue || !boundsValue->dictionaryValue()) return nullptr;
    auto bounds = platform::Rect::makeFromDictionary(*boundsValue->dictionaryValue());
    if (!bounds) return nullptr;

    const auto* nameValue = windowDictionary.find(WindowInfoKeys::name);
    if (!nameValue) return nullptr;
    auto name = nameValue->stringValue();
    if (!name) return nullptr;

    const auto* layerValue = windowDictionary.find(WindowInfoKeys::layer);
    if (!layerValue) return nullptr;
    // Only an integral value passes, so a layer of 2.5 refuses the whole entry.
    auto layer = exactInt64(*layerValue);
    if (!layer) return nullptr;

    const auto* numberValue = windowDictionary.find(WindowInfoKeys::number);
    if (!numberValue) return nullptr;
    auto number = exactInt64(*numberValue);
    if (!number) return nullptr;

    // The constructor is private, so std::make_shared cannot reach it and the pointer is built
    // from new.
    return std::shared_ptr<const ApplicationWindow>(new ApplicationWindow(*bounds, *layer, std::move(*name), *number));
}

} // namespace velmora

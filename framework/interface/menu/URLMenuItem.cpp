/*
 * Parses the URL text once, when the item is made, and hands the parsed URL to the shared
 * workspace to open each time the item is chosen.
 */
#include "framework/interface/menu/URLMenuItem.h"

#include "platform/appkit/Workspace.h"

namespace velmora {

URLMenuItem::URLMenuItem(std::string title, std::string keyEquivalent, const std::string& urlString)
    : MenuItem(std::move(title), std::move(keyEquivalent)), url_(platform::Url::parse(urlString)) {}

void URLMenuItem::actionFromMenuItem(const std::shared_ptr<MenuItem>&) {
    // If parsing failed, choosing does nothing.
    if (url_) platform::Workspace::shared().open(*url_);
}

} // namespace velmora

#include "framework/interface/menu/QuitMenuItem.h"

#include "framework/core/app/VelmoraApp.h"

namespace velmora {

void QuitMenuItem::actionFromMenuItem(const std::shared_ptr<MenuItem>& fromMenuItem) {
    // The menu acts only after launch has published the application object.
    if (auto app = VelmoraApp::shared()) app->quit(fromMenuItem);
}

} // namespace velmora

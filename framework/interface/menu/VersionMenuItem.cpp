/*
 * Builds the version line's title by appending the version text to the prefix; for example, "1.2"
 * gives "velmora v1.2".
 */
#include "framework/interface/menu/VersionMenuItem.h"

#include "framework/core/app/VelmoraApp.h"

namespace velmora {

VersionMenuItem::VersionMenuItem() : VersionMenuItem(VelmoraApp::version().version()) {}

VersionMenuItem::VersionMenuItem(const std::string& versionDescription)
    : platform::MenuItem(titlePrefix + versionDescription, "") {}

} // namespace velmora

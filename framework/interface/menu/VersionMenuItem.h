#pragma once
// The version line: "velmora v" and the version's short description, fixed when the item is
// made. It has no action, so the menu shows it disabled. Main thread.
#include "platform/appkit/MenuItem.h"

#include <string>

namespace velmora {

class VersionMenuItem : public platform::MenuItem {
public:
    static constexpr const char* titlePrefix = "velmora v";

    // The application's version.
    VersionMenuItem();
    explicit VersionMenuItem(const std::string& versionDescription);
};

} // namespace velmora

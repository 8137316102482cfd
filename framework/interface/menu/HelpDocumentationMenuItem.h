#pragma once
// "Documentation": the help site's support home, over HTTPS. Main thread.
#include "framework/interface/menu/URLMenuItem.h"

namespace velmora {

class HelpDocumentationMenuItem : public URLMenuItem {
public:
    static constexpr const char* title = "Documentation";
    static constexpr const char* path = "/support/home";

    // The host of the build's settings.
    HelpDocumentationMenuItem();
    explicit HelpDocumentationMenuItem(const std::string& helpSiteHost);
};

} // namespace velmora

#include "framework/interface/menu/HelpDocumentationMenuItem.h"

#include "framework/interface/menu/WebSiteSettings.h"

namespace velmora {

HelpDocumentationMenuItem::HelpDocumentationMenuItem()
    : HelpDocumentationMenuItem(WebSiteSettings::fromMainBundle().helpSiteHost) {}

// Without a host there is no site: the item opens nothing.
HelpDocumentationMenuItem::HelpDocumentationMenuItem(const std::string& helpSiteHost)
    : URLMenuItem(title, "", helpSiteHost.empty() ? std::string() : "https://" + helpSiteHost + path) {}

} // namespace velmora

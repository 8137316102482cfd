#include "framework/interface/menu/LearnMoreMenuItem.h"

#include "framework/interface/menu/WebSiteSettings.h"

namespace velmora {

LearnMoreMenuItem::LearnMoreMenuItem() : LearnMoreMenuItem(WebSiteSettings::fromMainBundle().productSiteHost) {}

// Without a host there is no site: the item opens nothing.
LearnMoreMenuItem::LearnMoreMenuItem(const std::string& productSiteHost)
    : URLMenuItem(title, "", productSiteHost.empty() ? std::string() : "http://" + productSiteHost) {}

} // namespace velmora

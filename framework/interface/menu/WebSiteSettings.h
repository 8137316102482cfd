#pragma once
// The hosts of the product web site and of the help site: settings of the build, read from the
// main bundle's information dictionary. Empty when the bundle names none. Any thread.
#include <string>

namespace velmora {

struct WebSiteSettings {
    static constexpr const char* productSiteHostInfoKey = "VelmoraProductSiteHost";
    static constexpr const char* helpSiteHostInfoKey = "VelmoraHelpSiteHost";

    std::string productSiteHost;
    std::string helpSiteHost;

    // Read once.
    static const WebSiteSettings& fromMainBundle();
};

} // namespace velmora

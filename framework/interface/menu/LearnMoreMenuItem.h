#pragma once
// "Learn More About Velmora": the product web site's origin, over plain HTTP. Main thread.
#include "framework/interface/menu/URLMenuItem.h"

namespace velmora {

class LearnMoreMenuItem : public URLMenuItem {
public:
    static constexpr const char* title = "Learn More About Velmora";

    // The host of the build's settings.
    LearnMoreMenuItem();
    explicit LearnMoreMenuItem(const std::string& productSiteHost);
};

} // namespace velmora

#pragma once
// The presentation placeholder: a title without action, shown disabled. Main thread.
#include "platform/appkit/MenuItem.h"

namespace velmora {

class ManageSlideCodesMenuItem : public platform::MenuItem {
public:
    static constexpr const char* title = "No Open Presentations";

    ManageSlideCodesMenuItem() : platform::MenuItem(title, "") {}
};

} // namespace velmora

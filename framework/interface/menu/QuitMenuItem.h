#pragma once
// "Quit" (key equivalent "q"): hands the chosen item to the application object's quit. Main
// thread.
#include "framework/interface/menu/MenuItem.h"

namespace velmora {

class QuitMenuItem : public MenuItem {
public:
    static constexpr const char* title = "Quit";

    QuitMenuItem() : MenuItem(title, "q") {}

    void actionFromMenuItem(const std::shared_ptr<MenuItem>& fromMenuItem) override;
};

} // namespace velmora

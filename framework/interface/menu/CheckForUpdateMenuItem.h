#pragma once
// "Check for Updates...": asks the update manager for a check the user started; without one it
// reports that no updater is available. The manager is looked up at each choice. Main thread.
#include "platform/appkit/MenuItem.h"

#include <functional>
#include <memory>

namespace velmora {

class UpdateManagerProtocol;

class CheckForUpdateMenuItem : public platform::MenuItem {
public:
    static constexpr const char* title = "Check for Updates...";
    static constexpr const char* actionSelector = "updateActionFromMenuItem:";

    using Updater = std::function<std::shared_ptr<UpdateManagerProtocol>()>;

    // The default asks the application object for its update manager when called.
    explicit CheckForUpdateMenuItem(Updater updater = defaultUpdater());

    static Updater defaultUpdater();

    void updateActionFromMenuItem(const std::shared_ptr<platform::MenuItem>& fromMenuItem);

private:
    Updater updater_;
};

} // namespace velmora

#pragma once
// The main instance's application object as the other subsystems reach it (through
// VelmoraApp::shared()). Main thread unless a member says otherwise.
#include "framework/core/app/ApplicationStatus.h"
#include "framework/core/app/BaseAppProtocol.h"

#include <memory>

namespace velmora {

class ConnectionManagerProtocol;
class PollWindowManagerProtocol;
class PresentationChangeEventHandlerProtocol;
class UpdateManagerProtocol;

class VelmoraAppProtocol : public BaseAppProtocol {
public:
    // Start and stop the slide-change monitor.
    virtual void begin() = 0;
    virtual void stop() = 0;
    // Made with the object, kept for the life of the process. Any thread.
    virtual std::shared_ptr<PollWindowManagerProtocol> pollWindowManager() const = 0;
    // The slide-change monitor; present once the object is built. Any thread.
    virtual std::shared_ptr<PresentationChangeEventHandlerProtocol> presentationChangeEventHandler() const = 0;
    // Null without an update manager.
    virtual std::shared_ptr<UpdateManagerProtocol> updater() const = 0;
    // Any thread.
    virtual ApplicationStatus status() const = 0;
    virtual bool noErrorCheckUpdate() const = 0;
    // Null without a connection manager.
    virtual std::shared_ptr<ConnectionManagerProtocol> connectionManager() const = 0;
};

} // namespace velmora

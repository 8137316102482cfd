#pragma once
// Presentation tracking's view of the published application object: its logger, its monitor and
// whether a poll window set is open. Looks the object up on every call, so it answers "none"
// before the launch has published one. Any thread.
#include "framework/presentation/host/PresentationHostProtocol.h"

namespace velmora {

class VelmoraPresentationHost final : public PresentationHostProtocol {
public:
    VelmoraPresentationHost() = default;

    std::shared_ptr<const LoggerProtocol> logger() const override;
    std::shared_ptr<PresentationChangeEventHandlerProtocol> presentationChangeEventHandler() const override;
    // The poll window manager's published flag; false without an application object.
    bool isPollWindowSetOpen() const override;
};

} // namespace velmora

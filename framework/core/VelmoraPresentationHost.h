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
    // No poll window set is ever open until the poll display is part of the application.
    bool isPollWindowSetOpen() const override { return false; }
};

} // namespace velmora

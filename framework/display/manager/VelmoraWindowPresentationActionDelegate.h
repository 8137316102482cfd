#pragma once
// Whom the poll window asks what an input event means, and asks to close the windows. The poll
// window holds it without owning it. Main thread only.
#include "framework/presentation/source/PresentationAction.h"

#include <memory>
#include <optional>

namespace platform {
class Event;
}

namespace velmora {

class WindowProtocol;

class VelmoraWindowPresentationActionDelegate {
public:
    VelmoraWindowPresentationActionDelegate() = default;
    VelmoraWindowPresentationActionDelegate(const VelmoraWindowPresentationActionDelegate&) = delete;
    VelmoraWindowPresentationActionDelegate& operator=(const VelmoraWindowPresentationActionDelegate&) = delete;
    virtual ~VelmoraWindowPresentationActionDelegate() = default;

    virtual std::optional<PresentationAction> window(WindowProtocol& window, const platform::Event& actionForEvent) = 0;
    virtual void window(WindowProtocol& window, const platform::Event& requestsToCloseByEvent,
                        PresentationAction withAction) = 0;
};

} // namespace velmora

#pragma once
// The running application object as presentation tracking reaches it: its logger, its
// slide-change monitor and whether a poll window set is open.
#include "framework/core/logging/LoggerProtocol.h"

#include <memory>

namespace velmora {

class PresentationChangeEventHandlerProtocol;

class PresentationHostProtocol {
public:
    PresentationHostProtocol() = default;
    PresentationHostProtocol(const PresentationHostProtocol&) = delete;
    PresentationHostProtocol& operator=(const PresentationHostProtocol&) = delete;
    virtual ~PresentationHostProtocol() = default;

    // Any thread; null when there is none.
    virtual std::shared_ptr<const LoggerProtocol> logger() const = 0;
    // Main thread; null when there is none.
    virtual std::shared_ptr<PresentationChangeEventHandlerProtocol> presentationChangeEventHandler() const = 0;
    // Read on the monitor's queue while the main thread opens and closes window sets: answer from
    // a flag the main thread publishes atomically, never by touching the window set.
    virtual bool isPollWindowSetOpen() const = 0;
};

} // namespace velmora

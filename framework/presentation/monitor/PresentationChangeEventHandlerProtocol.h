#pragma once
// The slide-change monitor. Every operation runs on the main thread. An Object so that it can be
// the object of "PresentationHelperActiveHasChanged" and the sender of log records.
#include "framework/presentation/monitor/PresentationChangeEventHandlerDelegate.h"
#include "framework/presentation/source/PresentationSource.h"
#include "platform/foundation/Object.h"

#include <memory>
#include <string>

namespace velmora {

class PresentationChangeEventHandlerProtocol : public platform::Object {
public:
    PresentationChangeEventHandlerProtocol() = default;
    PresentationChangeEventHandlerProtocol(const PresentationChangeEventHandlerProtocol&) = delete;
    PresentationChangeEventHandlerProtocol& operator=(const PresentationChangeEventHandlerProtocol&) = delete;

    // Kept without ownership; null once its object is gone.
    virtual std::shared_ptr<PresentationChangeEventHandlerDelegate> delegate() const = 0;
    virtual void setDelegate(std::weak_ptr<PresentationChangeEventHandlerDelegate> delegate) = 0;
    virtual bool isActive() const = 0;
    // Starts ticking; on an active monitor, replaces the timer. Announces the start.
    virtual void begin() = 0;
    // Stops ticking because the user turned the watching off. Announces the stop.
    virtual void stop() = 0;
    // Stops ticking because the application quits. Announces the stop with "isQuiting".
    virtual void quit() = 0;
    // Ticks do nothing until resume().
    virtual void pause() = 0;
    virtual void resume() = 0;
    // The first source whose metadata identifier is the given text; null when none is.
    virtual std::shared_ptr<const PresentationSource> presentationSource(
        const std::string& withPresentationSourceId) const = 0;
};

} // namespace velmora

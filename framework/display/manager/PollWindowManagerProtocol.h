#pragma once
// The poll window manager as the application object, the monitor and the JavaScript bridge
// reach it.
#include "framework/display/windowset/WindowSetProtocol.h"
#include "framework/presentation/model/SlideDetails.h"

#include <memory>

namespace velmora {

class PresentationSource;

class PollWindowManagerProtocol {
public:
    PollWindowManagerProtocol() = default;
    PollWindowManagerProtocol(const PollWindowManagerProtocol&) = delete;
    PollWindowManagerProtocol& operator=(const PollWindowManagerProtocol&) = delete;
    virtual ~PollWindowManagerProtocol() = default;

    // Opens the window set for a slide with a poll, or closes the open one. Main thread.
    virtual void update(std::shared_ptr<const SlideDetailsProtocol> withSlide,
                        std::shared_ptr<const PresentationSource> fromPresentationSource) = 0;
    // The open window set, or null. Main thread.
    virtual std::shared_ptr<WindowSetProtocol> currentWindowSet() const = 0;
    // Whether a window set is open, published by the main thread as it opens and closes sets, so
    // the monitor's queue can ask without touching (or holding) a window. Any thread.
    virtual bool isWindowSetOpen() const = 0;
};

} // namespace velmora

#pragma once
// What a Keynote or PowerPoint source offers the presentation source that wraps it. Reading runs
// on the monitor's queue, commands and window classification on the main thread.
#include "framework/display/window/ApplicationWindowCollectionIdentifierProtocol.h"
#include "framework/display/window/DisplaySet.h"
#include "framework/presentation/model/PresentationSourceMetadata.h"
#include "framework/presentation/model/SlideDetails.h"
#include "framework/presentation/source/ActiveApplicationProtocol.h"
#include "framework/presentation/source/PresentationMetadataProtocol.h"

#include <memory>

namespace velmora {

class ApplicationSourceProtocol {
public:
    ApplicationSourceProtocol() = default;
    ApplicationSourceProtocol(const ApplicationSourceProtocol&) = delete;
    ApplicationSourceProtocol& operator=(const ApplicationSourceProtocol&) = delete;
    virtual ~ApplicationSourceProtocol() = default;

    virtual const PresentationSourceMetadata& metadata() const = 0;
    virtual PresentationMetadataList openPresentations() const = 0;
    // The slide on screen in that application's slide show; null when there is none.
    virtual std::shared_ptr<const SlideDetailsProtocol> slide(const ActiveApplicationProtocol& fromActiveApplication) const = 0;
    virtual void showNextSlide(const ActiveApplicationProtocol& fromActiveApplication) const = 0;
    virtual void showPreviousSlide(const ActiveApplicationProtocol& fromActiveApplication) const = 0;
    virtual void endSlideShow(const ActiveApplicationProtocol& fromActiveApplication) const = 0;
    // Whether that application plays a slide show now, read without bringing it to the front.
    // By default it is taken to play on.
    virtual bool isPlayingSlideShow(const ActiveApplicationProtocol& /*application*/) const { return true; }
    virtual ClassifiedWindows classifyWindows(const ApplicationWindows& windows) const = 0;
};

} // namespace velmora

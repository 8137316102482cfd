#pragma once
// A watched presentation application as the monitor, the poll specifications parser and the poll
// window manager see it. currentSlide runs on the monitor's queue; the other operations on the
// main thread.
#include "framework/display/window/DisplaySet.h"
#include "framework/presentation/model/PresentationSourceMetadata.h"
#include "framework/presentation/model/SlideDetails.h"
#include "framework/presentation/model/SlideSourceId.h"
#include "framework/presentation/source/PresentationAction.h"
#include "framework/presentation/source/PresentationMetadataProtocol.h"

#include <memory>
#include <vector>

namespace velmora {

class PresentationSource {
public:
    PresentationSource() = default;
    PresentationSource(const PresentationSource&) = delete;
    PresentationSource& operator=(const PresentationSource&) = delete;
    virtual ~PresentationSource() = default;

    // Its identifier is the application's bundle identifier.
    virtual const PresentationSourceMetadata& metadata() const = 0;
    virtual PresentationMetadataList openPresentations() const = 0;
    // The slide on screen in the active instance's slide show; null when there is none.
    virtual std::shared_ptr<const SlideDetailsProtocol> currentSlide() const = 0;
    // Brings the application that showed the slide to the front, then performs the action.
    virtual void activatePresentation(std::shared_ptr<const SlideDetailsProtocol> fromSlide,
                                      PresentationAction withAction) const = 0;
    // Brings the application that showed the slide to the front, then performs the actions in
    // their order; with no action it only brings the application to the front (the focus goes
    // back to the show when a poll window closes without a command). By default each action goes
    // through activatePresentation() on its own.
    virtual void activatePresentationWithActions(std::shared_ptr<const SlideDetailsProtocol> fromSlide,
                                                 const std::vector<PresentationAction>& withActions) const {
        for (const auto action : withActions) activatePresentation(fromSlide, action);
    }
    // Whether the application that showed the slide still runs and still plays its slide show,
    // asked without bringing it to the front (while a poll window covers the show). Any thread;
    // by default it is taken to play on.
    virtual bool isPresenting(const SlideDetailsProtocol& /*slide*/) const { return true; }
    // The classified on-screen windows of that process; never null, possibly empty.
    virtual std::shared_ptr<const DisplaySetProtocol> screens(SlideSourceId forSlideSourceWithId) const = 0;
};

using PresentationSources = std::vector<std::shared_ptr<const PresentationSource>>;

} // namespace velmora

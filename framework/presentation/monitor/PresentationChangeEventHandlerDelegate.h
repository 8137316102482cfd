#pragma once
// Receives the slide-change monitor's reports, on the main thread. Held without ownership.
#include "framework/presentation/model/SlideDetails.h"
#include "framework/presentation/source/PresentationSource.h"

#include <memory>

namespace velmora {

class PresentationChangeEventHandlerProtocol;

class PresentationChangeEventHandlerDelegate {
public:
    PresentationChangeEventHandlerDelegate() = default;
    PresentationChangeEventHandlerDelegate(const PresentationChangeEventHandlerDelegate&) = delete;
    PresentationChangeEventHandlerDelegate& operator=(const PresentationChangeEventHandlerDelegate&) = delete;
    virtual ~PresentationChangeEventHandlerDelegate() = default;

    // A changed slide with its source; (null, source) when that source's tracked slide ended;
    // (null, null) while a poll window set is open and nothing is tracked.
    virtual void handler(PresentationChangeEventHandlerProtocol& handler,
                         std::shared_ptr<const SlideDetailsProtocol> didChangeToSlide,
                         std::shared_ptr<const PresentationSource> withPresentationSource) = 0;
};

} // namespace velmora

#pragma once
// Gives the poll specifications of a reported slide together with the source that showed it.
#include "framework/presentation/model/SlideDetails.h"
#include "framework/presentation/parsing/PresentationSlideSpecificationsProtocol.h"

#include <memory>

namespace velmora {

class PresentationSource;

class PresentationSlideSpecificationsParserProtocol {
public:
    PresentationSlideSpecificationsParserProtocol() = default;
    PresentationSlideSpecificationsParserProtocol(const PresentationSlideSpecificationsParserProtocol&) = delete;
    PresentationSlideSpecificationsParserProtocol& operator=(const PresentationSlideSpecificationsParserProtocol&) =
        delete;
    virtual ~PresentationSlideSpecificationsParserProtocol() = default;

    // None when the slide has no poll.
    virtual std::shared_ptr<const PresentationSlideSpecificationsProtocol> presentationSlideSpecifications(
        std::shared_ptr<const SlideDetailsProtocol> fromSlideDetails,
        const PresentationSource& andPresentationSource) const = 0;
};

} // namespace velmora

#pragma once
// A reported slide with the identifier of the source that showed it and its poll specifications.
#include "framework/presentation/model/SlideDetails.h"
#include "framework/presentation/parsing/PollSpecificationsProtocol.h"

#include <memory>
#include <string>

namespace velmora {

class PresentationSlideSpecificationsProtocol {
public:
    PresentationSlideSpecificationsProtocol() = default;
    PresentationSlideSpecificationsProtocol(const PresentationSlideSpecificationsProtocol&) = delete;
    PresentationSlideSpecificationsProtocol& operator=(const PresentationSlideSpecificationsProtocol&) = delete;
    virtual ~PresentationSlideSpecificationsProtocol() = default;

    // The bundle identifier of the presentation application that showed the slide.
    virtual const std::string& presenterId() const = 0;
    virtual std::shared_ptr<const SlideDetailsProtocol> slide() const = 0;
    virtual std::shared_ptr<const PollSpecificationsProtocol> specifications() const = 0;
};

} // namespace velmora

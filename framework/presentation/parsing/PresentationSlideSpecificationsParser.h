#pragma once
// Pairs the poll specifications of a slide with the identifier of the source that showed it.
#include "framework/presentation/parsing/PollSpecificationsParserProtocol.h"
#include "framework/presentation/parsing/PresentationSlideSpecificationsParserProtocol.h"

namespace velmora {

class PresentationSlideSpecificationsParser final : public PresentationSlideSpecificationsParserProtocol {
public:
    explicit PresentationSlideSpecificationsParser(std::shared_ptr<const PollSpecificationsParserProtocol> pollSpecsParser);

    const std::shared_ptr<const PollSpecificationsParserProtocol>& pollSpecsParser() const { return pollSpecsParser_; }

    std::shared_ptr<const PresentationSlideSpecificationsProtocol> presentationSlideSpecifications(
        std::shared_ptr<const SlideDetailsProtocol> fromSlideDetails,
        const PresentationSource& andPresentationSource) const override;

private:
    const std::shared_ptr<const PollSpecificationsParserProtocol> pollSpecsParser_;
};

} // namespace velmora

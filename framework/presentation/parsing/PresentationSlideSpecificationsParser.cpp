/*
 * Builds a PresentationSlideSpecifications for a slide only when the poll parser finds a poll in
 * it, and stamps it with the identifier of the source passed in.
 */
#include "framework/presentation/parsing/PresentationSlideSpecificationsParser.h"

#include "framework/presentation/parsing/PresentationSlideSpecifications.h"
#include "framework/presentation/source/PresentationSource.h"

namespace velmora {

PresentationSlideSpecificationsParser::PresentationSlideSpecificationsParser(
    std::shared_ptr<const PollSpecificationsParserProtocol> pollSpecsParser)
    : pollSpecsParser_(std::move(pollSpecsParser)) {}

std::shared_ptr<const PresentationSlideSpecificationsProtocol>
PresentationSlideSpecificationsParser::presentationSlideSpecifications(
    std::shared_ptr<const SlideDetailsProtocol> fromSlideDetails, const PresentationSource& andPresentationSource) const {
    // A null slide or a null parser yields null before anything is parsed.
    if (!fromSlideDetails || !pollSpecsParser_) return nullptr;
    auto specifications = pollSpecsParser_->parse(*fromSlideDetails);
    if (!specifications) return nullptr;
    // The identifier is read from the source's metadata at this call, and the slide pointer is
    // moved in rather than copied.
    return std::make_shared<PresentationSlideSpecifications>(andPresentationSource.metadata().identifier,
                                                             std::move(fromSlideDetails), std::move(specifications));
}

} // namespace velmora

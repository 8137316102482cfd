/*
 * Holds a reported slide, its presenter identifier and its poll specifications as fixed values;
 * the constructor stores what it is given without checks, and the accessors hand back the stored
 * values.
 */
#pragma once
// The plain value behind PresentationSlideSpecificationsProtocol. Immutable.
#include "framework/presentation/parsing/PresentationSlideSpecificationsProtocol.h"

namespace velmora {

class PresentationSlideSpecifications final : public PresentationSlideSpecificationsProtocol {
public:
    PresentationSlideSpecifications(std::string presenterId, std::shared_ptr<const SlideDetailsProtocol> slide,
                                    std::shared_ptr<const PollSpecificationsProtocol> specifications)
        : presenterId_(std::move(presenterId)), slide_(std::move(slide)), specifications_(std::move(specifications)) {}

    // The reference stays valid only as long as this object lives.
    const std::string& presenterId() const override { return presenterId_; }
    // Returns shared ownership of the stored pointer, so the slide outlives this object if the
    // caller keeps it.
    std::shared_ptr<const SlideDetailsProtocol> slide() const override { return slide_; }
    std::shared_ptr<const PollSpecificationsProtocol> specifications() const override { return specifications_; }

private:
    const std::string presenterId_;
    const std::shared_ptr<const SlideDetailsProtocol> slide_;
    const std::shared_ptr<const PollSpecificationsProtocol> specifications_;
};

} // namespace velmora

#pragma once
// Turns a slide into its poll specifications.
#include "framework/presentation/model/SlideDetails.h"
#include "framework/presentation/parsing/PollSpecificationsProtocol.h"

#include <memory>

namespace velmora {

class PollSpecificationsParserProtocol {
public:
    PollSpecificationsParserProtocol() = default;
    PollSpecificationsParserProtocol(const PollSpecificationsParserProtocol&) = delete;
    PollSpecificationsParserProtocol& operator=(const PollSpecificationsParserProtocol&) = delete;
    virtual ~PollSpecificationsParserProtocol() = default;

    // None when the slide's notes hold no poll code.
    virtual std::shared_ptr<const PollSpecificationsProtocol> parse(const SlideDetailsProtocol& fromSlide) const = 0;
};

} // namespace velmora

/*
 * The concrete factory behind SpecsParserFactoryProtocol; it holds no state, so one instance can
 * serve any number of calls.
 */
#pragma once
// Builds a PresentationSlideSpecificationsParser over a PollSpecificationsParser.
#include "framework/presentation/parsing/SpecsParserFactoryProtocol.h"

namespace velmora {

class SpecsParserFactory final : public SpecsParserFactoryProtocol {
public:
    SpecsParserFactory() = default;

    // Returns a newly built parser on every call, never a cached one.
    std::shared_ptr<const PresentationSlideSpecificationsParserProtocol> presentationSlideSpecificationsParser(
        PollSpecificationsExtensionParsers withExtensionParsers) const override;
};

} // namespace velmora

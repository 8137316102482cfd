/*
 * An abstract seam for creating the slide specification parser, so callers depend only on this
 * interface and an implementation such as SpecsParserFactory can be swapped in.
 */
#pragma once
// Builds the slide specification parser over a list of extension parsers.
#include "framework/presentation/parsing/PollSpecificationsExtensionParserProtocol.h"
#include "framework/presentation/parsing/PresentationSlideSpecificationsParserProtocol.h"

#include <memory>

namespace velmora {

class SpecsParserFactoryProtocol {
public:
    SpecsParserFactoryProtocol() = default;
    // Copying is deleted; implementations are meant to be held and shared through pointers.
    SpecsParserFactoryProtocol(const SpecsParserFactoryProtocol&) = delete;
    SpecsParserFactoryProtocol& operator=(const SpecsParserFactoryProtocol&) = delete;
    // Virtual so that an implementation can be destroyed through this base.
    virtual ~SpecsParserFactoryProtocol() = default;

    // The extension parsers are taken by value, so an implementation may move from them; the
    // parser handed back is const, for parsing only.
    virtual std::shared_ptr<const PresentationSlideSpecificationsParserProtocol> presentationSlideSpecificationsParser(
        PollSpecificationsExtensionParsers withExtensionParsers) const = 0;
};

} // namespace velmora

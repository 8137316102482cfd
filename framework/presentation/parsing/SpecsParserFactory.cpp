/*
 * Creates the slide specification parser behind SpecsParserFactoryProtocol by wrapping a new poll
 * parser that owns the given extension parsers.
 */
#include "framework/presentation/parsing/SpecsParserFactory.h"

#include "framework/presentation/parsing/PollSpecificationsParser.h"
#include "framework/presentation/parsing/PresentationSlideSpecificationsParser.h"

namespace velmora {

std::shared_ptr<const PresentationSlideSpecificationsParserProtocol> SpecsParserFactory::presentationSlideSpecificationsParser(
    PollSpecificationsExtensionParsers withExtensionParsers) const {
    // Each call builds a fresh pair of parsers; the extension parser list is moved into the poll
    // parser, so the argument is consumed.
    return std::make_shared<PresentationSlideSpecificationsParser>(
        std::make_shared<PollSpecificationsParser>(std::move(withExtensionParsers)));
}

} // namespace velmora

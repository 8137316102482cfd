/*
 * Turns a slide's notes into poll specifications: the code between the open and close tags decides
 * whether a poll exists at all, and the extension parsers are consulted only after a code is
 * found.
 */
#include "framework/presentation/parsing/PollSpecificationsParser.h"

#include "framework/presentation/parsing/PollSpecifications.h"
#include "framework/presentation/parsing/Substring.h"

namespace velmora {

PollSpecificationsParser::PollSpecificationsParser(PollSpecificationsExtensionParsers extensionsParsers)
    : extensionsParsers_(std::move(extensionsParsers)) {}

std::shared_ptr<const PollSpecificationsProtocol> PollSpecificationsParser::parse(
    const SlideDetailsProtocol& fromSlide) const {
    const std::string& notes = fromSlide.notes();
    auto code = substring(notes, Tags::open, Tags::close);
    // Notes without the tagged code give null, and no extension parser is called.
    if (!code) return nullptr;

    PollSpecificationsExtensions extensions;
    for (const auto& parser : extensionsParsers_) {
        if (!parser) continue;
        // Each parser sees the whole notes; what it finds is appended, so the final list follows
        // parser order and then each parser's own order; null parsers are skipped.
        if (auto found = parser->parseExtension(notes)) {
            extensions.insert(extensions.end(), found->begin(), found->end());
        }
    }
    return std::make_shared<PollSpecifications>(std::move(*code), std::move(extensions));
}

} // namespace velmora

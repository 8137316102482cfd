#pragma once
// Reads the poll code between the tags of a slide's notes and collects the extensions that the
// notes ask for, in the order of the extension parsers. Immutable.
#include "framework/presentation/parsing/PollSpecificationsExtensionParserProtocol.h"
#include "framework/presentation/parsing/PollSpecificationsParserProtocol.h"

#include <string>

namespace velmora {

class PollSpecificationsParser final : public PollSpecificationsParserProtocol {
public:
    struct Tags {
        Tags() = delete;
        static inline const std::string open = "<vlm>";
        static inline const std::string close = "</vlm>";
    };

    explicit PollSpecificationsParser(PollSpecificationsExtensionParsers extensionsParsers);

    const PollSpecificationsExtensionParsers& extensionsParsers() const { return extensionsParsers_; }

    std::shared_ptr<const PollSpecificationsProtocol> parse(const SlideDetailsProtocol& fromSlide) const override;

private:
    const PollSpecificationsExtensionParsers extensionsParsers_;
};

} // namespace velmora

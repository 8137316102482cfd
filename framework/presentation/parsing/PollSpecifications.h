#pragma once
// The poll code of a slide and the extensions its notes ask for. The poll page is the slides
// service's base URL with the code as its whole path, set as plain text: the code is
// percent-encoded, so notes can never add a query or a fragment or reach another origin.
// Immutable; used on the main thread.
#include "framework/presentation/parsing/PollSpecificationsExtensionParserProtocol.h"
#include "framework/presentation/parsing/PollSpecificationsProtocol.h"

#include <optional>
#include <string>

namespace velmora {

class PollSpecifications final : public PollSpecificationsProtocol {
public:
    PollSpecifications(std::string code, PollSpecificationsExtensions extensions);

    // The checked build setting; none when it was refused.
    static const std::optional<platform::Url>& baseURL();

    // The poll page for a code on a given base: base with the path "/" + code, then each
    // extension's change in order. None when the components make no URL.
    static std::optional<platform::Url> pollPageUrl(const platform::Url& base, const std::string& code,
                                                    const PollSpecificationsExtensions& extensions);

    const std::string& code() const { return code_; }
    const PollSpecificationsExtensions& extensions() const { return extensions_; }

    bool respondsToEvent(const platform::Event& event, const platform::Object* sender) const override;
    std::optional<platform::Url> url() const override;

private:
    const std::string code_;
    const PollSpecificationsExtensions extensions_;
};

} // namespace velmora

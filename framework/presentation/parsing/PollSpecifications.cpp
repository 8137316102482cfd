/*
 * Builds the poll page URL for one slide's code and asks the slide's extensions about input
 * events. The base URL comes from the bundle setting that SlidesServiceBaseURL checks once.
 * pollPageUrl sets the path from the code and then lets every non-null extension rewrite the
 * components in list order, so a later extension sees the earlier ones' changes.
 */
#include "framework/presentation/parsing/PollSpecifications.h"

#include "framework/presentation/parsing/SlidesServiceBaseURL.h"
#include "platform/foundation/UrlComponents.h"

namespace velmora {

PollSpecifications::PollSpecifications(std::string code, PollSpecificationsExtensions extensions)
    : code_(std::move(code)), extensions_(std::move(extensions)) {}

const std::optional<platform::Url>& PollSpecifications::baseURL() { return SlidesServiceBaseURL::fromMainBundle().url; }

std::optional<platform::Url> PollSpecifications::pollPageUrl(const platform::Url& base, const std::string& code,
                                                             const PollSpecificationsExtensions& extensions) {
    // Example: a base with host h and the code ab12 gives the path /ab12 before any extension
    // runs.
    platform::UrlComponents components(base);
    components.setPath("/" + code);
    for (const auto& extension : extensions) {
        if (extension) components = extension->modifyingUrlComponents(std::move(components));
    }
    return components.url();
}

// Extensions are asked in list order, and the first that takes the event ends the search; null
// entries are skipped, and an empty list gives false.
bool PollSpecifications::respondsToEvent(const platform::Event& event, const platform::Object* sender) const {
    for (const auto& extension : extensions_) {
        if (extension && extension->specifications(*this, event, sender)) return true;
    }
    return false;
}

// Each call rebuilds the URL, but the base it starts from is the value checked once.
std::optional<platform::Url> PollSpecifications::url() const {
    const auto& base = baseURL();
    if (!base) return std::nullopt;
    return pollPageUrl(*base, code_, extensions_);
}

} // namespace velmora

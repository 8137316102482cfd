#pragma once
// Finds one kind of poll-page extension in a slide's presenter notes.
#include "framework/presentation/parsing/PollSpecificationsExtensionProtocol.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

using PollSpecificationsExtensions = std::vector<std::shared_ptr<const PollSpecificationsExtensionProtocol>>;

class PollSpecificationsExtensionParserProtocol {
public:
    PollSpecificationsExtensionParserProtocol() = default;
    PollSpecificationsExtensionParserProtocol(const PollSpecificationsExtensionParserProtocol&) = delete;
    PollSpecificationsExtensionParserProtocol& operator=(const PollSpecificationsExtensionParserProtocol&) = delete;
    virtual ~PollSpecificationsExtensionParserProtocol() = default;

    // Given the whole notes (tags and all); none when the notes do not ask for this extension.
    virtual std::optional<PollSpecificationsExtensions> parseExtension(const std::string& fromNotes) const = 0;
};

using PollSpecificationsExtensionParsers = std::vector<std::shared_ptr<const PollSpecificationsExtensionParserProtocol>>;

} // namespace velmora

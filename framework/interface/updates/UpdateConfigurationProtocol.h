#pragma once
// What the update manager is built from: the feed that overrides every other choice, if any.
// Immutable; any thread.
#include "platform/foundation/Url.h"

#include <optional>

namespace velmora {

class UpdateConfigurationProtocol {
public:
    virtual ~UpdateConfigurationProtocol() = default;
    UpdateConfigurationProtocol(const UpdateConfigurationProtocol&) = delete;
    UpdateConfigurationProtocol& operator=(const UpdateConfigurationProtocol&) = delete;

    virtual std::optional<platform::Url> feedURL() const = 0;

protected:
    UpdateConfigurationProtocol() = default;
};

} // namespace velmora

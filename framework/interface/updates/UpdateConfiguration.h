#pragma once
// The plain update configuration. Immutable; any thread.
#include "framework/interface/updates/UpdateConfigurationProtocol.h"

namespace velmora {

class UpdateConfiguration final : public UpdateConfigurationProtocol {
public:
    explicit UpdateConfiguration(std::optional<platform::Url> feedURL) : feedURL_(std::move(feedURL)) {}

    std::optional<platform::Url> feedURL() const override { return feedURL_; }

private:
    const std::optional<platform::Url> feedURL_;
};

} // namespace velmora

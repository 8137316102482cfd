#pragma once
// The configuration request of a launch: the feed comes from the command line through
// `feedURLProvider`. Immutable; any thread.
#include "framework/interface/updates/UpdateConfigurationRequestProtocol.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Url.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

class UpdateConfigurationRequest final : public UpdateConfigurationRequestProtocol {
public:
    using FeedURLProvider = std::function<std::optional<platform::Url>(const std::vector<std::string>& commandLine)>;

    UpdateConfigurationRequest(std::shared_ptr<platform::Bundle> bundle, std::vector<std::string> commandLine,
                               FeedURLProvider feedURLProvider)
        : bundle_(std::move(bundle)), commandLine_(std::move(commandLine)), feedURLProvider_(std::move(feedURLProvider)) {}

    const std::shared_ptr<platform::Bundle>& bundle() const { return bundle_; }
    const std::vector<std::string>& commandLine() const { return commandLine_; }

    // An UpdateConfiguration whose feed is the provider's answer for the command line (none
    // without a provider).
    std::shared_ptr<const UpdateConfigurationProtocol> fetch() const override;

private:
    const std::shared_ptr<platform::Bundle> bundle_;
    const std::vector<std::string> commandLine_;
    const FeedURLProvider feedURLProvider_;
};

} // namespace velmora

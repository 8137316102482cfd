/*
 * Turns the command line into a fresh configuration on every fetch.
 */
#include "framework/interface/updates/UpdateConfigurationRequest.h"

#include "framework/interface/updates/UpdateConfiguration.h"

namespace velmora {

std::shared_ptr<const UpdateConfigurationProtocol> UpdateConfigurationRequest::fetch() const {
    // Without a provider the configuration has no feed, and the manager falls back to the stage or
    // base feed.
    return std::make_shared<UpdateConfiguration>(feedURLProvider_ ? feedURLProvider_(commandLine_) : std::nullopt);
}

} // namespace velmora

/*
 * An abstract, non-copyable source that only subclasses can build; fetch returns a shared,
 * read-only configuration of the kind UpdateManagerFactoryProtocol::build takes.
 */
#pragma once
// Yields the update manager's configuration. Any thread.
#include <memory>

namespace velmora {

class UpdateConfigurationProtocol;

class UpdateConfigurationRequestProtocol {
public:
    virtual ~UpdateConfigurationRequestProtocol() = default;
    UpdateConfigurationRequestProtocol(const UpdateConfigurationRequestProtocol&) = delete;
    UpdateConfigurationRequestProtocol& operator=(const UpdateConfigurationRequestProtocol&) = delete;

    virtual std::shared_ptr<const UpdateConfigurationProtocol> fetch() const = 0;

protected:
    UpdateConfigurationRequestProtocol() = default;
};

} // namespace velmora

#pragma once
// Builds an update manager from its configuration. Main thread (the manager schedules its first
// check on the main queue).
#include <memory>

namespace velmora {

class UpdateConfigurationProtocol;
class UpdateManagerProtocol;

class UpdateManagerFactoryProtocol {
public:
    virtual ~UpdateManagerFactoryProtocol() = default;
    UpdateManagerFactoryProtocol(const UpdateManagerFactoryProtocol&) = delete;
    UpdateManagerFactoryProtocol& operator=(const UpdateManagerFactoryProtocol&) = delete;

    virtual std::shared_ptr<UpdateManagerProtocol> build(const UpdateConfigurationProtocol& fromConfiguration) const = 0;

protected:
    UpdateManagerFactoryProtocol() = default;
};

} // namespace velmora

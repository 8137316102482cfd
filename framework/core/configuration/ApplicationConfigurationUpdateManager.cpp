/*
 * Builds a fresh update manager from the configuration's specification by fetching the update
 * configuration and handing it to the factory.
 */
#include "framework/core/configuration/ApplicationConfigurationProtocol.h"

#include "framework/interface/updates/UpdateConfigurationProtocol.h"
#include "framework/interface/updates/UpdateConfigurationRequestProtocol.h"
#include "framework/interface/updates/UpdateManagerFactoryProtocol.h"
#include "framework/interface/updates/UpdateManagerProtocol.h"

namespace velmora {

std::shared_ptr<UpdateManagerProtocol> ApplicationConfigurationProtocol::updateManager() const {
    const auto specification = updateManagerSpecification();
    // A missing specification, factory or request all give null, so callers need only one null
    // check.
    if (!specification || !specification->factory || !specification->request) return nullptr;
    const auto configuration = specification->request->fetch();
    // A failed fetch also gives null, and the factory is then never asked.
    if (!configuration) return nullptr;
    return specification->factory->build(*configuration);
}

} // namespace velmora

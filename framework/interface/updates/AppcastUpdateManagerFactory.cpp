/*
 * Hands each configuration to AppcastUpdateManager::make with the stored stage callable and the
 * default, process-wide environment.
 */
#include "framework/interface/updates/AppcastUpdateManagerFactory.h"

namespace velmora {

std::shared_ptr<UpdateManagerProtocol> AppcastUpdateManagerFactory::build(const UpdateConfigurationProtocol& fromConfiguration) const {
    return AppcastUpdateManager::make(fromConfiguration, stageClosure_);
}

} // namespace velmora

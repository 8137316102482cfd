/*
 * The stage callable is fixed at construction and copied into every manager that build makes,
 * while the feed comes from each configuration passed in.
 */
#pragma once
// Builds AppcastUpdateManagers, each with the factory's stage callable. Immutable; main thread.
#include "framework/interface/updates/AppcastUpdateManager.h"
#include "framework/interface/updates/UpdateManagerFactoryProtocol.h"

namespace velmora {

class AppcastUpdateManagerFactory final : public UpdateManagerFactoryProtocol {
public:
    explicit AppcastUpdateManagerFactory(AppcastUpdateManager::StageClosure stageClosure)
        : stageClosure_(std::move(stageClosure)) {}

    const AppcastUpdateManager::StageClosure& stageClosure() const { return stageClosure_; }

    std::shared_ptr<UpdateManagerProtocol> build(const UpdateConfigurationProtocol& fromConfiguration) const override;

private:
    // Each manager gets its own copy, so the factory holds no link to the managers it has built.
    const AppcastUpdateManager::StageClosure stageClosure_;
};

} // namespace velmora

#pragma once
// The application's view of software updates: a check the user asked for, and a delegate that
// hears how checks end. Main thread.
#include "platform/foundation/Object.h"

#include <memory>

namespace platform {
class Error;
}

namespace velmora {

class UpdateManagerProtocol;

// The loaded appcast, handed over as such.
class UpdateRepositoryProtocol {
public:
    virtual ~UpdateRepositoryProtocol() = default;
};

class UpdateManagerDelegate {
public:
    virtual ~UpdateManagerDelegate() = default;
    virtual void updateManager(UpdateManagerProtocol& manager, const platform::Error& failedWithError) = 0;
    virtual void updateManagerDidNotFindUpdate(UpdateManagerProtocol& manager) = 0;
    virtual void updateManager(UpdateManagerProtocol& manager, const UpdateRepositoryProtocol& didFinishLoading) = 0;
};

class UpdateManagerProtocol {
public:
    virtual ~UpdateManagerProtocol() = default;

    // A check that the user asked for.
    virtual void checkForUpdates(const std::shared_ptr<platform::Object>& sender) = 0;
    // Kept without ownership; null when none.
    virtual std::shared_ptr<UpdateManagerDelegate> delegate() const = 0;
    virtual void setDelegate(std::weak_ptr<UpdateManagerDelegate> delegate) = 0;
};

} // namespace velmora

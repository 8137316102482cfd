#pragma once
// The update framework's loaded appcast, handed to the update manager's delegate as such. Lives
// only for the call that hands it over. Main thread.
#include "framework/interface/updates/UpdateManagerProtocol.h"

#include "platform/updates/Appcast.h"

namespace velmora {

class AppcastRepository final : public UpdateRepositoryProtocol {
public:
    explicit AppcastRepository(const platform::Appcast& appcast) : appcast_(appcast) {}
    const platform::Appcast& appcast() const { return appcast_; }

private:
    const platform::Appcast& appcast_;
};

} // namespace velmora

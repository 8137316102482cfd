#pragma once
// The platform's running application seen as the presentation sources need it. Any thread.
#include "framework/presentation/source/ActivatableApplicationProtocol.h"

#include <memory>
#include <string>

namespace platform {
class RunningApplication;
}

namespace velmora {

class RunningActiveApplication final : public ActivatableApplicationProtocol {
public:
    explicit RunningActiveApplication(std::shared_ptr<platform::RunningApplication> application);

    // Every running application with the bundle identifier, in the platform's order.
    static ActiveApplications runningApplications(const std::string& bundleIdentifier);
    // Null when no application with that process identifier runs.
    static std::shared_ptr<const ActivatableApplicationProtocol> withProcessIdentifier(std::int32_t pid);

    std::int32_t processIdentifier() const override;
    bool isActive() const override;
    void activate() const override;

private:
    const std::shared_ptr<platform::RunningApplication> application_;
};

} // namespace velmora

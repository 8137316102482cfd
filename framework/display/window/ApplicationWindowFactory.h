#pragma once
// Accepts the window-list entries of one process. Immutable.
#include "framework/display/window/ApplicationWindowFactoryProtocol.h"

#include <cstdint>

namespace velmora {

class ApplicationWindowFactory final : public ApplicationWindowFactoryProtocol {
public:
    explicit ApplicationWindowFactory(std::int32_t pid) : pid_(pid) {}

    std::int32_t pid() const { return pid_; }

    // Refuses entries whose "kCGWindowOwnerPID" is missing, not exactly a 32-bit integer or
    // another process, and entries that make no ApplicationWindow.
    std::shared_ptr<const ApplicationWindowProtocol> applicationWindow(
        const platform::Dictionary& fromDictionary) const override;

private:
    const std::int32_t pid_;
};

} // namespace velmora

#pragma once
// The framework's own bundle, where its resources live (versions, revision, reference picture,
// storyboards, fallback page, interface files).
#include <memory>

namespace platform {
class Bundle;
}

namespace velmora {

struct VelmoraBundles {
    VelmoraBundles() = delete;

    // The bundle holding the framework's code, found once and kept for the life of the process.
    static const std::shared_ptr<platform::Bundle>& framework();
};

} // namespace velmora

#pragma once
// Animation groups. Nothing is drawn, so the changes take effect at once; what matters is the
// order: the completion runs on a later turn of the main queue, never inside the call. Main
// thread only.
#include <functional>

namespace platform {

class AnimationContext {
public:
    AnimationContext() = delete;

    // Runs `changes` now and queues `completion` (may be empty) on the main queue.
    static void runAnimationGroup(const std::function<void()>& changes, std::function<void()> completion);
};

} // namespace platform

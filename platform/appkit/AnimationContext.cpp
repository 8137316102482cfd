/*
 * Runs the changes inline, then hands the completion to the main queue; empty functions are
 * skipped.
 */
#include "platform/appkit/AnimationContext.h"

#include "platform/dispatch/DispatchQueue.h"

namespace platform {

void AnimationContext::runAnimationGroup(const std::function<void()>& changes, std::function<void()> completion) {
    if (changes) changes();
    if (completion) DispatchQueue::main()->async(std::move(completion));
}

} // namespace platform

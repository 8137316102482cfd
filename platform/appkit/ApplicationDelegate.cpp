/*
 * Default delegate answer: a subclass that does not override lets termination proceed immediately.
 */
#include "platform/appkit/ApplicationDelegate.h"

namespace platform {

ApplicationTerminateReply ApplicationDelegate::applicationShouldTerminate(const std::shared_ptr<Application>&) {
    return ApplicationTerminateReply::terminateNow;
}

} // namespace platform

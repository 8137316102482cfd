/*
 * Wraps the platform's running applications for the presentation sources, which can list them,
 * find one by process identifier, ask whether it is active and activate it. The static lookups
 * turn platform handles into shared wrappers, and each instance method forwards to the wrapped
 * handle.
 */
#include "framework/presentation/source/RunningActiveApplication.h"

#include "platform/appkit/RunningApplication.h"

namespace velmora {

RunningActiveApplication::RunningActiveApplication(std::shared_ptr<platform::RunningApplication> application)
    : application_(std::move(application)) {}

ActiveApplications RunningActiveApplication::runningApplications(const std::string& bundleIdentifier) {
    ActiveApplications result;
    for (auto& application : platform::RunningApplication::runningApplications(bundleIdentifier)) {
        // Null platform handles are dropped, so each wrapper made here holds a handle.
        if (application) result.push_back(std::make_shared<RunningActiveApplication>(std::move(application)));
    }
    return result;
}

std::shared_ptr<const ActivatableApplicationProtocol> RunningActiveApplication::withProcessIdentifier(std::int32_t pid) {
    auto application = platform::RunningApplication::withProcessIdentifier(pid);
    // With no such process the result is null, not a wrapper around an empty handle.
    if (!application) return nullptr;
    return std::make_shared<RunningActiveApplication>(std::move(application));
}

// The instance methods dereference application_ without a check, so a wrapper needs a non-null
// handle.
std::int32_t RunningActiveApplication::processIdentifier() const { return application_->processIdentifier(); }

bool RunningActiveApplication::isActive() const { return application_->isActive(); }

void RunningActiveApplication::activate() const { application_->activate(0); }

} // namespace velmora

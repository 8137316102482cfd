/*
 * Finds the active instance of an application among its running instances, as listed by the
 * listing given at construction or, when that listing is empty, by the platform's running
 * applications.
 */
#include "framework/presentation/source/ApplicationRepository.h"

#include "framework/presentation/source/RunningActiveApplication.h"

namespace velmora {

// An empty std::function tests false, so it is replaced by defaultApplicationById and
// applicationById_ is never empty afterwards.
ApplicationRepository::ApplicationRepository(ApplicationListing applicationById)
    : applicationById_(applicationById ? std::move(applicationById) : ApplicationListing(&defaultApplicationById)) {}

ActiveApplications ApplicationRepository::defaultApplicationById(const std::string& withBundleIdentifier) {
    return RunningActiveApplication::runningApplications(withBundleIdentifier);
}

std::shared_ptr<const ActiveApplicationProtocol> ApplicationRepository::activeApplication(
    const std::string& withBundleIdentifier) const {
    for (auto& application : applicationById_(withBundleIdentifier)) {
        // Null entries are skipped; when several instances are active, the first in listing order
        // wins.
        if (application && application->isActive()) return application;
    }
    return nullptr;
}

} // namespace velmora

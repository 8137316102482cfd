#pragma once
// Finds the active instance of an application through a listing of its running instances.
// Immutable; any thread.
#include "framework/presentation/source/ApplicationRepositoryProtocol.h"

#include <functional>

namespace velmora {

// The running applications with a bundle identifier, in the platform's order.
using ApplicationListing = std::function<ActiveApplications(const std::string&)>;

class ApplicationRepository final : public ApplicationRepositoryProtocol {
public:
    // An empty listing means defaultApplicationById.
    explicit ApplicationRepository(ApplicationListing applicationById = {});

    // Every running application with that bundle identifier, unfiltered.
    static ActiveApplications defaultApplicationById(const std::string& withBundleIdentifier);

    const ApplicationListing& applicationById() const { return applicationById_; }

    std::shared_ptr<const ActiveApplicationProtocol> activeApplication(
        const std::string& withBundleIdentifier) const override;

private:
    const ApplicationListing applicationById_;
};

} // namespace velmora

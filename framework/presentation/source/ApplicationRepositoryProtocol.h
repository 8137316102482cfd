#pragma once
// Finds the active instance of an application by bundle identifier.
#include "framework/presentation/source/ActiveApplicationProtocol.h"

#include <memory>
#include <string>

namespace velmora {

class ApplicationRepositoryProtocol {
public:
    ApplicationRepositoryProtocol() = default;
    ApplicationRepositoryProtocol(const ApplicationRepositoryProtocol&) = delete;
    ApplicationRepositoryProtocol& operator=(const ApplicationRepositoryProtocol&) = delete;
    virtual ~ApplicationRepositoryProtocol() = default;

    // The first running instance, in the platform's order, that is active; null when none is.
    virtual std::shared_ptr<const ActiveApplicationProtocol> activeApplication(
        const std::string& withBundleIdentifier) const = 0;
};

} // namespace velmora

#pragma once
// Error reporting: fire-and-forget reports of errors, exceptions, named events and breadcrumbs.
// Implementations take reports from any thread. Implementations that override track() should
// add `using ErrorHandlerProtocol::track;` (and breadcrumb) to keep the conveniences visible.
#include "framework/core/errors/BreadcrumbKey.h"
#include "framework/core/errors/VelmoraError.h"
#include "platform/foundation/Exception.h"

#include <optional>
#include <string>

namespace velmora {

class ErrorHandlerProtocol {
public:
    virtual ~ErrorHandlerProtocol() = default;

    virtual void track(const platform::Error& error, const std::optional<platform::Dictionary>& metaData) = 0;
    virtual void track(const platform::Exception& exception) = 0;
    virtual void track(const std::string& eventWithName, const std::optional<platform::Dictionary>& andAttributes) = 0;
    // A null value stands for "no value".
    virtual void breadcrumb(const std::string& tab, const std::string& key, const platform::Value& value) = 0;

    void track(const platform::Error& error) { track(error, std::nullopt); }
    void breadcrumb(const BreadcrumbKey& pair, const platform::Value& value) { breadcrumb(pair.tab, pair.key, value); }
    void track(const VelmoraError& error, const std::optional<platform::Dictionary>& metaData = std::nullopt) {
        track(NSError(error), metaData);
    }
};

} // namespace velmora

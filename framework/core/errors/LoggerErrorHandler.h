#pragma once
// Error reporting into the log, for configurations built without monitoring services. Records go
// through the application object's logger; before there is one (or in a process without one)
// they go to the console, so no report is ever dropped. Breadcrumbs are kept in memory and shown
// with every error record. Any thread.
#include "framework/core/errors/ErrorHandlerProtocol.h"
#include "framework/core/logging/LogLevel.h"

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <mutex>

namespace velmora {

class LoggerErrorHandler final : public platform::Object, public ErrorHandlerProtocol {
public:
    LoggerErrorHandler() = default;

    using ErrorHandlerProtocol::breadcrumb;
    using ErrorHandlerProtocol::track;

    void track(const platform::Error& error, const std::optional<platform::Dictionary>& metaData) override;
    void track(const platform::Exception& exception) override;
    void track(const std::string& eventWithName, const std::optional<platform::Dictionary>& andAttributes) override;
    void breadcrumb(const std::string& tab, const std::string& key, const platform::Value& value) override;

    // "tab.key" to the value last left (null: left without a value), in first-left order.
    platform::Dictionary breadcrumbs() const;

private:
    void write(LogLevel level, const std::string& message) const;

    mutable std::mutex mutex_;  // guards breadcrumbs_
    platform::Dictionary breadcrumbs_;
};

} // namespace velmora

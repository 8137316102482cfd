#pragma once
// Error reporting to the monitoring services: the crash reporter, its usage analytics and the
// error tracker. Building one starts them (the tracker with the API key of the build settings),
// so each process that builds one reports. Holds no state of its own; any thread.
#include "framework/core/errors/ErrorHandlerProtocol.h"

#include "platform/services/Analytics.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/ErrorTracker.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velmora {

class ErrorHandler final : public ErrorHandlerProtocol {
public:
    // The info-dictionary key of the error tracker's API key.
    static constexpr const char* errorTrackerAPIKeyInfoKey = "VelmoraErrorTrackerAPIKey";

    ErrorHandler(std::shared_ptr<platform::CrashReporter> crashReporter, std::shared_ptr<platform::Analytics> analytics,
                 std::shared_ptr<platform::ErrorTracker> errorTracker);

    using ErrorHandlerProtocol::breadcrumb;
    using ErrorHandlerProtocol::track;

    void track(const platform::Error& error, const std::optional<platform::Dictionary>& metaData) override;
    void track(const platform::Exception& exception) override;
    void track(const std::string& eventWithName, const std::optional<platform::Dictionary>& andAttributes) override;
    void breadcrumb(const std::string& tab, const std::string& key, const platform::Value& value) override;

    // Null without metadata; else a block that puts every entry at the top level of a report's
    // metadata, replacing entries of the same key.
    static platform::ErrorTracker::ReportBlock errorTrackerNotifyBlock(
        const std::optional<platform::Dictionary>& withMetaData);

    // The API key from the main bundle's info dictionary; empty when there is none. Never log it.
    static std::string errorTrackerAPIKey();

    const std::shared_ptr<platform::CrashReporter>& crashReporter() const { return crashReporter_; }
    const std::shared_ptr<platform::Analytics>& analytics() const { return analytics_; }
    const std::shared_ptr<platform::ErrorTracker>& errorTracker() const { return errorTracker_; }

private:
    const std::shared_ptr<platform::CrashReporter> crashReporter_;
    const std::shared_ptr<platform::Analytics> analytics_;
    const std::shared_ptr<platform::ErrorTracker> errorTracker_;
};

} // namespace velmora

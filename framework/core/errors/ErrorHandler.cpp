#include "framework/core/errors/ErrorHandler.h"

#include "framework/core/app/VelmoraApp.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Exception.h"

namespace velmora {

namespace {

// Starts the services before the handler is usable: the tracker with its key, then the crash
// reporter kit and the analytics in one registration, then the crash handlers, so a crash of this
// process leaves a record.
void startServices(platform::CrashReporter& crashReporter, const std::shared_ptr<platform::Analytics>& analytics,
                   platform::ErrorTracker& errorTracker) {
    errorTracker.start(ErrorHandler::errorTrackerAPIKey());
    crashReporter.with({platform::CrashReporter::kit(), analytics});
    // Ready before any crash, so the handler only copies it.
    crashReporter.setVersionInformation(VelmoraApp::version());
    crashReporter.installCrashHandlers();
}

} // namespace

ErrorHandler::ErrorHandler(std::shared_ptr<platform::CrashReporter> crashReporter,
                           std::shared_ptr<platform::Analytics> analytics,
                           std::shared_ptr<platform::ErrorTracker> errorTracker)
    : crashReporter_(std::move(crashReporter)), analytics_(std::move(analytics)),
      errorTracker_(std::move(errorTracker)) {
    startServices(*crashReporter_, analytics_, *errorTracker_);
}

std::string ErrorHandler::errorTrackerAPIKey() {
    auto bundle = platform::Bundle::main();
    if (!bundle) return {};
    return bundle->objectForInfoDictionaryKey(errorTrackerAPIKeyInfoKey).stringValue().value_or("");
}

platform::ErrorTracker::ReportBlock ErrorHandler::errorTrackerNotifyBlock(
    const std::optional<platform::Dictionary>& withMetaData) {
    if (!withMetaData) return nullptr;
    return [metaData = *withMetaData](platform::ErrorTrackerReport& report) {
        for (const auto& [key, value] : metaData) {
            platform::Dictionary merged = report.metaData();
            merged.set(key, value);
            report.setMetaData(std::move(merged));
        }
    };
}

void ErrorHandler::track(const platform::Error& error, const std::optional<platform::Dictionary>& metaData) {
    errorTracker_->notify(error, errorTrackerNotifyBlock(metaData));
    crashReporter_->recordError(error, metaData);
}

void ErrorHandler::track(const platform::Exception& exception) {
    errorTracker_->notify(exception);
}

void ErrorHandler::track(const std::string& eventWithName, const std::optional<platform::Dictionary>& andAttributes) {
    // The block keeps its own copies: the tracker may hold on to it.
    errorTracker_->leaveBreadcrumb([eventWithName, andAttributes](platform::ErrorTrackerBreadcrumb& breadcrumb) {
        breadcrumb.name = eventWithName;
        breadcrumb.type = platform::BreadcrumbType::manual;
        if (andAttributes) breadcrumb.metadata = andAttributes;
    });
    analytics_->logCustomEvent(eventWithName, andAttributes);
}

// Left on every monitor tick, mostly with the values of the tick before: an unchanged value is
// found out before anything is copied, and the tracker's text rendering (the whole notes) is only
// built when tracking is on.
void ErrorHandler::breadcrumb(const std::string& tab, const std::string& key, const platform::Value& value) {
    const bool hasValue = !value.isNull();
    if (!crashReporter_->holdsCustomKey(tab, key, value))
        crashReporter_->setObjectValue(hasValue ? std::optional<platform::Value>(value) : std::nullopt, tab + "." + key);
    if (errorTracker_->isOn())
        errorTracker_->addAttribute(key, hasValue ? std::optional<std::string>(value.description()) : std::nullopt, tab);
}

} // namespace velmora

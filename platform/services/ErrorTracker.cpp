#include "platform/services/ErrorTracker.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/Exception.h"
#include "platform/services/ReportRecord.h"
#include "platform/services/ReportSpool.h"

#include <cstdio>

namespace platform {
namespace {

constexpr const char* service = "errorTracker";

} // namespace

const char* breadcrumbTypeName(BreadcrumbType type) {
    switch (type) {
    case BreadcrumbType::manual: return "manual";
    case BreadcrumbType::error: return "error";
    case BreadcrumbType::log: return "log";
    case BreadcrumbType::navigation: return "navigation";
    case BreadcrumbType::process: return "process";
    case BreadcrumbType::request: return "request";
    case BreadcrumbType::state: return "state";
    case BreadcrumbType::user: return "user";
    }
    return "manual";
}

std::shared_ptr<ErrorTracker> ErrorTracker::shared() {
    static auto* tracker = new std::shared_ptr<ErrorTracker>(std::make_shared<ErrorTracker>(ReportSpool::shared()));
    return *tracker;
}

ErrorTracker::ErrorTracker(std::shared_ptr<ReportSpool> spool) : spool_(std::move(spool)) {}

bool ErrorTracker::isValidApiKey(std::string_view apiKey) {
    if (apiKey.size() != 32) return false;
    for (char c : apiKey) {
        bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return false;
    }
    return true;
}

void ErrorTracker::start(const std::string& apiKey) {
    const bool valid = isValidApiKey(apiKey);
    State expected = State::notStarted;
    if (!state_.compare_exchange_strong(expected, valid ? State::on : State::off)) return;
    if (!valid) {
        // Never the key itself: a malformed key may still be most of a real one.
        std::fputs(apiKey.empty() ? "Error tracker: no API key is set; error tracking is off.\n"
                                  : "Error tracker: the API key is not 32 hexadecimal characters; error tracking is off.\n",
                   stderr);
        return;
    }
    if (spool_) spool_->append(ReportRecord(service, "start").line());
}

void ErrorTracker::notify(const Error& error, const ReportBlock& block) {
    if (!isOn()) return;
    ErrorTrackerReport report(error.domain(), error.localizedDescription(), metaData());
    if (block) block(report);
    write(report, "error", Value(error.code()), error.userInfo());
}

void ErrorTracker::notify(const Exception& exception) {
    if (!isOn()) return;
    ErrorTrackerReport report(exception.name(), exception.reason(), metaData());
    write(report, "exception", Value(), exception.userInfo());
}

void ErrorTracker::write(const ErrorTrackerReport& report, std::string_view type, const Value& code,
                         const Dictionary& userInfo) {
    if (!spool_) return;
    ReportRecord record(service, type);
    record.set("errorClass", report.errorClass());
    record.set("message", ReportRecord::json(Value(report.errorMessage())));
    if (!code.isNull()) record.set("code", ReportRecord::json(code));
    record.set("userInfo", ReportRecord::json(userInfo));
    record.set("metaData", ReportRecord::json(report.metaData()));
    spool_->append(record.line());
}

void ErrorTracker::leaveBreadcrumb(const BreadcrumbBlock& block) {
    if (!isOn()) return;
    ErrorTrackerBreadcrumb breadcrumb;
    if (block) block(breadcrumb);
    if (!spool_) return;
    ReportRecord record(service, "breadcrumb");
    record.set("name", breadcrumb.name).set("breadcrumbType", breadcrumbTypeName(breadcrumb.type));
    if (breadcrumb.metadata) record.set("metadata", ReportRecord::json(*breadcrumb.metadata));
    spool_->append(record.line());
}

void ErrorTracker::addAttribute(const std::string& name, const std::optional<std::string>& value,
                                const std::string& tabName) {
    if (!isOn()) return;
    std::string line = ReportRecord(service, "attribute")
                           .set("tab", tabName)
                           .set("name", name)
                           .set("value", value ? ReportRecord::json(name, Value(*value)) : ReportRecord::Json())
                           .line();
    // Appended under the lock so the last line for an attribute is the value the tab keeps.
    std::lock_guard lock(mutex_);
    const Dictionary* existing = tabs_.get(tabName).dictionaryValue();
    Dictionary tab = existing ? *existing : Dictionary();
    if (value)
        tab.set(name, Value(*value));
    else
        tab.erase(name);
    tabs_.set(tabName, Value(std::move(tab)));
    if (spool_) spool_->append(line);
}

Dictionary ErrorTracker::metaData() const {
    std::lock_guard lock(mutex_);
    return tabs_;
}

} // namespace platform

/*
 * Implements the tracker. start admits a key once, through a compare-exchange on the state, and
 * every other entry point first checks that the state is on. notify builds a report from the error
 * or exception plus a snapshot of the metadata tabs, and lets the block edit it. write then adds
 * the breadcrumbs, cuts the texts and appends one JSON line. Tabs and the breadcrumb ring share
 * one mutex; snapshots are taken under it and lines are built outside it.
 */
#include "platform/services/ErrorTracker.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/Exception.h"
#include "platform/services/ReportRecord.h"
#include "platform/services/ReportSpool.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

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
    // Reached only for a value outside the enumerators, such as one cast from an integer; it is
    // written as "manual".
    return "manual";
}

std::shared_ptr<ErrorTracker> ErrorTracker::shared() {
    static auto* tracker = new std::shared_ptr<ErrorTracker>(std::make_shared<ErrorTracker>(ReportSpool::shared()));
    return *tracker;
}

ErrorTracker::ErrorTracker(std::shared_ptr<ReportSpool> spool) : spool_(std::move(spool)) {}

bool ErrorTracker::isValidApiKey(std::string_view apiKey) {
    // Length is checked first, then each character: 31 hex characters fail, and so do 32
    // containing a 'g'.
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
    // Only the first call moves the state off notStarted. A later call, even with a valid key,
    // returns here and changes nothing.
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
    // The block runs on the caller's thread with no lock held; metaData() has already released the
    // mutex.
    if (block) block(report);
    // Errors always pass their code; exceptions pass a null Value, so write leaves "code" out.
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
    ReportRecord::Json crumbs = ReportRecord::Json::array();
    // breadcrumbs() returns a copy, so other threads may add breadcrumbs while this line is built.
    for (const auto& breadcrumb : breadcrumbs()) {
        ReportRecord::Json crumb = ReportRecord::Json::object();
        crumb["name"] = breadcrumb.name;
        crumb["breadcrumbType"] = breadcrumbTypeName(breadcrumb.type);
        if (breadcrumb.metadata) crumb["metadata"] = ReportRecord::json(*breadcrumb.metadata);
        crumbs.push_back(std::move(crumb));
    }
    ReportRecord::Json info = ReportRecord::json(userInfo);
    ReportRecord::Json metaData = ReportRecord::json(report.metaData());
    ReportRecord::Json message = ReportRecord::json(Value(report.errorMessage()));
    // Texts nested in the user info, metadata, message and breadcrumbs are each cut to
    // reportTextLimit; errorClass is not cut.
    for (auto* json : {&info, &metaData, &message, &crumbs}) ReportRecord::shortenTexts(*json, reportTextLimit);

    ReportRecord record(service, type);
    record.set("errorClass", report.errorClass());
    record.set("message", std::move(message));
    if (!code.isNull()) record.set("code", ReportRecord::json(code));
    record.set("userInfo", std::move(info));
    record.set("metaData", std::move(metaData));
    record.set("breadcrumbs", std::move(crumbs));
    spool_->append(record.line());
}

void ErrorTracker::leaveBreadcrumb(const BreadcrumbBlock& block) {
    if (!isOn()) return;
    ErrorTrackerBreadcrumb breadcrumb;
    if (block) block(breadcrumb);
    std::lock_guard lock(mutex_);
    // With capacity 32, the 33rd breadcrumb drops the oldest, so the ring never holds more than
    // breadcrumbCapacity.
    if (breadcrumbs_.size() == breadcrumbCapacity) breadcrumbs_.pop_front();
    breadcrumbs_.push_back(std::move(breadcrumb));
}

void ErrorTracker::addAttribute(const std::string& name, const std::optional<std::string>& value,
                                const std::string& tabName) {
    if (!isOn()) return;
    std::lock_guard lock(mutex_);
    auto tab = std::find_if(tabs_.begin(), tabs_.end(), [&](const auto& entry) { return entry.first == tabName; });
    if (tab == tabs_.end()) {
        // Removing from an unknown tab creates nothing. A tab, once created, stays even after its
        // last attribute is removed.
        if (!value) return;
        tabs_.emplace_back(tabName, Tab());
        tab = std::prev(tabs_.end());
    }
    Tab& attributes = tab->second;
    auto attribute = std::find_if(attributes.begin(), attributes.end(), [&](const auto& entry) { return entry.first == name; });
    if (!value) {
        if (attribute != attributes.end()) attributes.erase(attribute);
    } else if (attribute == attributes.end()) {
        attributes.emplace_back(name, *value);
    } else if (attribute->second != *value) {
        attribute->second = *value;
    }
}

Dictionary ErrorTracker::metaData() const {
    std::lock_guard lock(mutex_);
    Dictionary tabs;
    for (const auto& [tabName, attributes] : tabs_) {
        Dictionary tab;
        for (const auto& [name, text] : attributes) tab.set(name, Value(text));
        // Tabs and attributes keep their first-set order in the snapshot.
        tabs.set(tabName, Value(std::move(tab)));
    }
    return tabs;
}

std::vector<ErrorTrackerBreadcrumb> ErrorTracker::breadcrumbs() const {
    std::lock_guard lock(mutex_);
    return {breadcrumbs_.begin(), breadcrumbs_.end()};
}

} // namespace platform

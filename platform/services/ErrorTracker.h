#pragma once
// The error-tracking service client. start() takes the service's API key: exactly 32
// hexadecimal characters. With an empty or malformed key the tracker stays off (one line on
// stderr says so, without the key) and every later call does nothing; the crash reporter and
// the analytics are not affected. The key is only checked: it is not kept, written to the spool
// or logged. Once on, errors and exceptions go to the report spool as JSON lines. Attributes
// live in metadata tabs and breadcrumbs in a ring of the latest `breadcrumbCapacity`, both in
// memory only: every later report carries them (each text cut to `reportTextLimit`). An
// attribute set to the text it already has changes nothing.
// Any thread; notify and breadcrumb blocks run on the calling thread with no lock held.
#include "platform/foundation/Value.h"
#include "platform/services/ErrorTrackerBreadcrumb.h"
#include "platform/services/ErrorTrackerReport.h"

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class Error;
class Exception;
class ReportSpool;

class ErrorTracker {
public:
    using ReportBlock = std::function<void(ErrorTrackerReport&)>;
    using BreadcrumbBlock = std::function<void(ErrorTrackerBreadcrumb&)>;

    static constexpr std::size_t breadcrumbCapacity = 32;
    static constexpr std::size_t reportTextLimit = 1024;

    // The process's tracker over the process's spool. Never destroyed.
    static std::shared_ptr<ErrorTracker> shared();

    // A tracker writing to `spool` (none: records nowhere, for doubles).
    explicit ErrorTracker(std::shared_ptr<ReportSpool> spool);
    virtual ~ErrorTracker() = default;
    ErrorTracker(const ErrorTracker&) = delete;
    ErrorTracker& operator=(const ErrorTracker&) = delete;

    // True for exactly 32 characters 0-9, a-f, A-F.
    static bool isValidApiKey(std::string_view apiKey);

    // Turns the tracker on (valid key) or off for good. Only the first call counts.
    virtual void start(const std::string& apiKey);
    // An "error" line: class = the error's domain, message = its localized description, its
    // code and user information, the report's metadata after `block` (when given) ran, and the
    // breadcrumbs, oldest first.
    virtual void notify(const Error& error, const ReportBlock& block = nullptr);
    // An "exception" line: class = the exception's name, message = its reason, its user
    // information, the metadata and the breadcrumbs.
    virtual void notify(const Exception& exception);
    // Keeps a breadcrumb with the name, type and metadata that `block` sets (type manual and no
    // metadata unless it says otherwise); the oldest goes when the ring is full.
    virtual void leaveBreadcrumb(const BreadcrumbBlock& block);
    // Sets the attribute `name` of the metadata tab `tabName` to the text, or removes it when
    // there is none.
    virtual void addAttribute(const std::string& name, const std::optional<std::string>& value,
                              const std::string& tabName);

    bool isOn() const { return state_.load() == State::on; }
    // The metadata tabs as they stand.
    Dictionary metaData() const;
    // The breadcrumbs kept, oldest first.
    std::vector<ErrorTrackerBreadcrumb> breadcrumbs() const;

private:
    enum class State { notStarted, on, off };
    void write(const ErrorTrackerReport& report, std::string_view type, const Value& code, const Dictionary& userInfo);

    const std::shared_ptr<ReportSpool> spool_;
    std::atomic<State> state_{State::notStarted};
    // Tab name to (attribute name, text), in first-set order: texts compare without a copy.
    using Tab = std::vector<std::pair<std::string, std::string>>;

    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, Tab>> tabs_;
    std::deque<ErrorTrackerBreadcrumb> breadcrumbs_;
};

} // namespace platform

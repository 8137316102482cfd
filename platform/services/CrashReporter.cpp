#include "platform/services/CrashReporter.h"

#include "platform/foundation/Error.h"
#include "platform/services/CrashHandlers.h"
#include "platform/services/ReportRecord.h"
#include "platform/services/ReportSpool.h"

namespace platform {

std::shared_ptr<CrashReporter> CrashReporter::shared() {
    static auto* reporter =
        new std::shared_ptr<CrashReporter>(std::make_shared<CrashReporter>(ReportSpool::shared()));
    return *reporter;
}

std::shared_ptr<ReportingKit> CrashReporter::kit() {
    return shared();
}

CrashReporter::CrashReporter(std::shared_ptr<ReportSpool> spool) : spool_(std::move(spool)) {}

void CrashReporter::with(const std::vector<std::shared_ptr<ReportingKit>>& kits) {
    if (registered_.exchange(true)) return;
    ReportRecord::Json names = ReportRecord::Json::array();
    for (const auto& kit : kits) {
        if (!kit) continue;
        kit->startKit();
        names.push_back(kit->kitName());
    }
    if (spool_) spool_->append(ReportRecord(kitName(), "start").set("kits", std::move(names)).line());
}

void CrashReporter::recordError(const Error& error, const std::optional<Dictionary>& additionalUserInfo) {
    if (!isStarted() || !spool_) return;
    Dictionary keys = customKeys();
    ReportRecord record(kitName(), "error");
    record.set("domain", error.domain()).set("code", error.code()).set("userInfo", ReportRecord::json(error.userInfo()));
    if (additionalUserInfo) record.set("additionalUserInfo", ReportRecord::json(*additionalUserInfo));
    record.set("customKeys", ReportRecord::json(keys));
    spool_->append(record.line());
}

void CrashReporter::setObjectValue(const std::optional<Value>& value, const std::string& key) {
    if (!isStarted()) return;
    Value stored = value.value_or(Value());
    std::string line =
        ReportRecord(kitName(), "customKey").set("key", key).set("value", ReportRecord::json(key, stored)).line();
    // Appended under the lock so the last line for a key is the value the key keeps.
    std::lock_guard lock(mutex_);
    customKeys_.set(key, std::move(stored));
    if (spool_) spool_->append(line);
}

Dictionary CrashReporter::customKeys() const {
    std::lock_guard lock(mutex_);
    return customKeys_;
}

bool CrashReporter::installCrashHandlers() {
    return spool_ && CrashHandlers::install(spool_);
}

} // namespace platform

/*
 * Records custom events as "event" lines in the report spool, each tagged with the kit's name.
 */
#include "platform/services/Analytics.h"

#include "platform/services/ReportRecord.h"
#include "platform/services/ReportSpool.h"

namespace platform {

std::shared_ptr<Analytics> Analytics::shared() {
    // Allocated once and never deleted, so the shared kit survives static destruction.
    static auto* analytics = new std::shared_ptr<Analytics>(std::make_shared<Analytics>(ReportSpool::shared()));
    return *analytics;
}

Analytics::Analytics(std::shared_ptr<ReportSpool> spool) : spool_(std::move(spool)) {}

void Analytics::logCustomEvent(const std::string& name, const std::optional<Dictionary>& attributes) {
    // Events sent before the kit starts, or when it has no spool, are dropped; absent attributes
    // leave the member out.
    if (!isStarted() || !spool_) return;
    ReportRecord record(kitName(), "event");
    record.set("name", name);
    if (attributes) record.set("attributes", ReportRecord::json(*attributes));
    spool_->append(record.line());
}

} // namespace platform

#pragma once
// Usage analytics: custom events with a name and optional attributes, recorded as "event" lines
// of the report spool once the kit has been started through CrashReporter::with(). Any thread.
#include "platform/foundation/Value.h"
#include "platform/services/ReportingKit.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class ReportSpool;

class Analytics : public ReportingKit {
public:
    // The process's analytics kit over the process's spool. Never destroyed.
    static std::shared_ptr<Analytics> shared();

    // A kit writing to `spool` (none: records nowhere, for doubles).
    explicit Analytics(std::shared_ptr<ReportSpool> spool);

    virtual void logCustomEvent(const std::string& name, const std::optional<Dictionary>& attributes = std::nullopt);

    std::string kitName() const override { return "analytics"; }
    bool isStarted() const override { return started_.load(); }

private:
    void startKit() override { started_.store(true); }

    const std::shared_ptr<ReportSpool> spool_;
    std::atomic<bool> started_{false};
};

} // namespace platform

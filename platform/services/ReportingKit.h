#pragma once
// A service that the crash reporter registers and starts: the crash reporter itself and the
// usage analytics. A kit records nothing until it has been started. Any thread.
#include <string>

namespace platform {

class CrashReporter;

class ReportingKit {
public:
    virtual ~ReportingKit() = default;
    ReportingKit(const ReportingKit&) = delete;
    ReportingKit& operator=(const ReportingKit&) = delete;

    // The kit's name in the spool ("crashReporter", "analytics").
    virtual std::string kitName() const = 0;
    virtual bool isStarted() const = 0;

protected:
    ReportingKit() = default;

private:
    // Called by CrashReporter::with(), at most once per registration call.
    virtual void startKit() = 0;
    friend class CrashReporter;
};

} // namespace platform

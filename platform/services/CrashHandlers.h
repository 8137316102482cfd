#pragma once
// The process-wide handlers behind CrashReporter::installCrashHandlers(). A crash record is one
// "crash" line in the spool; at most one is written per process, so an uncaught exception that
// ends in abort() is not recorded a second time as SIGABRT. The signal path only formats into a
// stack buffer and write(2)s to the descriptor opened at installation (async-signal-safe).
#include <memory>

namespace platform {

class ReportSpool;

class CrashHandlers {
public:
    // Installs the handlers for `spool`, once per process. True when they are installed for this
    // spool (also when they already were); false when the spool cannot be opened or they were
    // installed for another spool.
    static bool install(std::shared_ptr<ReportSpool> spool);
};

} // namespace platform

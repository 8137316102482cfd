#pragma once
// The process-wide handlers behind CrashReporter::installCrashHandlers(). A crash record is one
// "crash" line in the spool; at most one is written per process, so an uncaught exception that
// ends in abort() is not recorded a second time as SIGABRT. It carries the signal (number, name,
// si_code, fault address) or the terminate reason and exception, the application's version
// fields, the crash reporter's custom keys and a symbolized backtrace.
//
// Everything the signal path needs is prepared beforehand: the version and custom-key texts sit
// in notes, backtrace() is called once at installation (its first call loads the unwinder and
// allocates), and a non-blocking pipe is opened for backtrace_symbols_fd to write into. The
// handler then only formats into a static buffer and write(2)s the record in one call to the
// spool's current descriptor (async-signal-safe).
#include <memory>
#include <string_view>

namespace platform {

class CrashNote;
class ReportSpool;

class CrashHandlers {
public:
    // Installs the handlers for `spool`, once per process, with the custom keys to copy into the
    // record (none: left out). True when they are installed for this spool (also when they
    // already were); false when the spool cannot be opened or they were installed for another
    // spool.
    static bool install(std::shared_ptr<ReportSpool> spool, std::shared_ptr<const CrashNote> customKeys);

    // The version members the record carries, as JSON members with a leading comma
    // (',"version":"1.0","build":7'). Any thread, before or after installation.
    static void noteVersion(std::string_view members);
};

} // namespace platform

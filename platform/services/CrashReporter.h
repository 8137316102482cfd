#pragma once
// The crash reporter: registers its kits (itself and the usage analytics) in one call, records
// non-fatal errors with optional additional user information and keeps custom keys ("tab.key"
// to a value) that go with every later error record. Everything is appended as JSON lines to
// the report spool. Crash records (fatal signals, std::terminate) are written only after
// installCrashHandlers(), an explicit call so tests and sanitizer runs keep their own handlers.
// Any thread; nothing is called out while a lock is held.
#include "platform/foundation/Value.h"
#include "platform/services/ReportingKit.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Error;
class ReportSpool;

class CrashReporter : public ReportingKit {
public:
    // The process's crash reporter over the process's spool. Never destroyed.
    static std::shared_ptr<CrashReporter> shared();
    // The crash reporter kit to pass to with(): the shared instance.
    static std::shared_ptr<ReportingKit> kit();

    // A reporter writing to `spool` (none: records nowhere, for doubles).
    explicit CrashReporter(std::shared_ptr<ReportSpool> spool);

    // Registers and starts the given kits and writes a "start" line naming them. Only the first
    // call counts; later calls are ignored. Null entries are skipped.
    virtual void with(const std::vector<std::shared_ptr<ReportingKit>>& kits);
    // An "error" line: the error's domain, code and user information, the additional user
    // information when given, and the custom keys set so far.
    virtual void recordError(const Error& error, const std::optional<Dictionary>& additionalUserInfo = std::nullopt);
    // Sets (or, with none, clears to null) a custom key and writes a "customKey" line.
    virtual void setObjectValue(const std::optional<Value>& value, const std::string& key);

    // The custom keys set so far, in the order they were first set.
    Dictionary customKeys() const;

    // Installs, once per process, the handlers that write a "crash" line to this reporter's
    // spool when the process dies: fatal signals (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, then
    // the default action), std::terminate (with the uncaught exception, then the previous
    // terminate handler) and the platform's uncaught-exception hook (an "uncaughtException"
    // line, then the previous hook). False when the spool cannot be opened or the handlers were
    // already installed for another spool.
    bool installCrashHandlers();

    std::string kitName() const override { return "crashReporter"; }
    bool isStarted() const override { return started_.load(); }

private:
    void startKit() override { started_.store(true); }

    const std::shared_ptr<ReportSpool> spool_;
    std::atomic<bool> started_{false};
    std::atomic<bool> registered_{false};
    mutable std::mutex mutex_;
    Dictionary customKeys_;
};

} // namespace platform

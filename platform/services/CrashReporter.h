#pragma once
// The crash reporter: registers its kits (itself and the usage analytics) in one call, records
// non-fatal errors with optional additional user information and keeps custom keys ("tab.key"
// to a value) that go with every later report. Custom keys live in memory only: a new value
// replaces the old one, an equal one changes nothing (no copy, no write), and they reach the disk
// only inside the reports written ("error" lines and the crash record), each text in them cut to
// a bounded length. Crash records (fatal signals, std::terminate) are written only after
// installCrashHandlers(), an explicit call so tests and sanitizer runs keep their own handlers.
// Any thread; nothing is called out while a lock is held.
#include "platform/foundation/Value.h"
#include "platform/services/CrashNote.h"
#include "platform/services/ReportingKit.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Error;
class ReportSpool;
class VersionInformation;

class CrashReporter : public ReportingKit, public std::enable_shared_from_this<CrashReporter> {
public:
    // The longest text of a custom key in an error record, and in the crash record.
    static constexpr std::size_t reportTextLimit = 1024;
    static constexpr std::size_t crashTextLimit = 256;

    // The process's crash reporter over the process's spool. Never destroyed.
    static std::shared_ptr<CrashReporter> shared();
    // The crash reporter kit to pass to with(): the shared instance.
    static std::shared_ptr<ReportingKit> kit();

    // A reporter writing to `spool` (none: records nowhere, for doubles).
    explicit CrashReporter(std::shared_ptr<ReportSpool> spool);
    ~CrashReporter() override;

    // Registers and starts the given kits and writes a "start" line naming them. Only the first
    // call counts; later calls are ignored. Null entries are skipped.
    virtual void with(const std::vector<std::shared_ptr<ReportingKit>>& kits);
    // An "error" line: the error's domain, code and user information, the additional user
    // information when given, the application's version and the custom keys set so far.
    virtual void recordError(const Error& error, const std::optional<Dictionary>& additionalUserInfo = std::nullopt);
    // Sets (or, with none, clears to null) a custom key. Writes nothing.
    virtual void setObjectValue(const std::optional<Value>& value, const std::string& key);

    // Whether the custom key "<tab>.<key>" is set and holds `value`. Lets a caller skip handing
    // over an unchanged value; allocates nothing.
    bool holdsCustomKey(std::string_view tab, std::string_view key, const Value& value) const;
    // The custom keys set so far, in the order they were first set.
    Dictionary customKeys() const;

    // The version, build and revision that reports and the crash record carry. Without a call,
    // the main bundle's version and build are used once the crash handlers are installed.
    void setVersionInformation(const VersionInformation& version);

    // Installs, once per process, the handlers that write a "crash" line to this reporter's
    // spool when the process dies: fatal signals (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, then
    // the default action), std::terminate (with the uncaught exception, then the previous
    // terminate handler) and the platform's uncaught-exception hook (an "uncaughtException"
    // line, then the previous hook). The record carries the version, this reporter's custom keys
    // and a backtrace. False when the spool cannot be opened or the handlers were already
    // installed for another spool.
    bool installCrashHandlers();

    std::string kitName() const override { return "crashReporter"; }
    bool isStarted() const override { return started_.load(); }

private:
    void startKit() override { started_.store(true); }
    void renderCustomKeysLocked();

    const std::shared_ptr<ReportSpool> spool_;
    std::atomic<bool> started_{false};
    std::atomic<bool> registered_{false};
    mutable std::mutex mutex_;
    Dictionary customKeys_;
    // The error records' custom keys (bounded) and version, rendered as JSON; defined in the
    // source so that includers of this header do not compile the JSON library.
    struct Rendered;
    const std::unique_ptr<Rendered> rendered_;
    bool versionSet_ = false;
    CrashNote crashKeys_;  // the crash record's custom keys, prepared on change
};

} // namespace platform

#include "platform/services/CrashHandlers.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/Exception.h"
#include "platform/services/ReportRecord.h"
#include "platform/services/ReportSpool.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <mutex>
#include <typeinfo>
#include <unistd.h>

namespace platform {
namespace {

constexpr int fatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Read by the signal handler; lock-free atomics are async-signal-safe.
std::atomic<int> crashDescriptor{-1};
std::atomic<bool> crashRecorded{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

std::terminate_handler previousTerminate = nullptr;

const char* signalName(int signal) {
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "unknown";
    }
}

void writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

// A line built without allocating, for the signal handler.
class FixedLine {
public:
    void text(const char* text) {
        while (*text && size_ < sizeof data_) data_[size_++] = *text++;
    }
    void number(long long value) {
        char digits[24];
        int count = 0;
        bool negative = value < 0;
        unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value)
                                                : static_cast<unsigned long long>(value);
        do {
            digits[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude > 0);
        if (negative) text("-");
        while (count > 0 && size_ < sizeof data_) data_[size_++] = digits[--count];
    }
    const char* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    char data_[256];
    std::size_t size_ = 0;
};

void onFatalSignal(int signal, siginfo_t*, void*) {
    const int savedErrno = errno;
    const int fd = crashDescriptor.load();
    if (fd >= 0 && !crashRecorded.exchange(true)) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        FixedLine line;
        line.text("{\"time\":");
        line.number(static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000);
        line.text(",\"pid\":");
        line.number(::getpid());
        line.text(",\"service\":\"crashReporter\",\"type\":\"crash\",\"signal\":");
        line.number(signal);
        line.text(",\"signalName\":\"");
        line.text(signalName(signal));
        line.text("\"}\n");
        writeAll(fd, line.data(), line.size());
    }
    // Die of the signal as if no handler had been there: the re-raised signal stays blocked until
    // this handler returns (a fault re-faults on return either way) and then takes the default
    // action, so the parent and the core dump see the real cause.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
    errno = savedErrno;
}

ReportRecord::Json describeCurrentException() {
    auto current = std::current_exception();
    if (!current) return nullptr;
    try {
        std::rethrow_exception(current);
    } catch (const Exception& exception) {
        auto json = ReportRecord::json(exception);
        json["class"] = typeName(typeid(exception));
        return json;
    } catch (const Error& error) {
        auto json = ReportRecord::json(error);
        json["class"] = typeName(typeid(error));
        return json;
    } catch (const std::exception& exception) {
        ReportRecord::Json json = ReportRecord::Json::object();
        json["class"] = typeName(typeid(exception));
        json["what"] = exception.what();
        return json;
    } catch (...) {
        ReportRecord::Json json = ReportRecord::Json::object();
        json["class"] = "unknown";
        return json;
    }
}

[[noreturn]] void onTerminate() {
    const int fd = crashDescriptor.load();
    if (fd >= 0 && !crashRecorded.exchange(true)) {
        try {
            ReportRecord record("crashReporter", "crash");
            record.set("reason", "terminate");
            if (auto exception = describeCurrentException(); !exception.is_null()) record.set("exception", exception);
            std::string line = record.line() + "\n";
            // Straight to the descriptor: the spool's lock may be held by the thread that failed.
            writeAll(fd, line.data(), line.size());
        } catch (...) {
        }
    }
    if (previousTerminate) previousTerminate();
    std::abort();
}

void installAlternateSignalStack() {
    stack_t current{};
    if (::sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE)) return;
    // Lets a stack overflow on this thread still reach the handler. Never freed.
    constexpr std::size_t size = 64 * 1024;
    stack_t alternate{};
    alternate.ss_sp = new char[size];
    alternate.ss_size = size;
    ::sigaltstack(&alternate, nullptr);
}

} // namespace

bool CrashHandlers::install(std::shared_ptr<ReportSpool> spool) {
    static std::mutex mutex;
    static ReportSpool* installedFor = nullptr;
    std::lock_guard lock(mutex);
    if (installedFor) return installedFor == spool.get();

    const int fd = spool->descriptor();
    if (fd < 0) return false;
    // The handlers outlive whoever installed them.
    static auto* keptSpool = new std::shared_ptr<ReportSpool>();
    *keptSpool = spool;
    installedFor = spool.get();
    crashDescriptor.store(fd);

    installAlternateSignalStack();
    struct sigaction action {};
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : fatalSignals) sigaddset(&action.sa_mask, signal);
    for (int signal : fatalSignals) ::sigaction(signal, &action, nullptr);

    previousTerminate = std::set_terminate(onTerminate);

    // Exceptions the main loop did not catch: noted before whoever was installed sees them. The
    // process may live on (the application decides), so this is not the crash record.
    auto previousHook = uncaughtExceptionHandler();
    setUncaughtExceptionHandler([spool, previousHook](const Exception& exception) {
        spool->append(ReportRecord("crashReporter", "uncaughtException").set("exception", ReportRecord::json(exception)).line());
        if (previousHook) previousHook(exception);
    });
    return true;
}

} // namespace platform

#include "platform/services/CrashHandlers.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/Exception.h"
#include "platform/services/CrashNote.h"
#include "platform/services/ReportRecord.h"
#include "platform/services/ReportSpool.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <mutex>
#include <typeinfo>
#include <unistd.h>

namespace platform {
namespace {

constexpr int fatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int maximumFrames = 64;

// Read by the signal handler; lock-free atomics are async-signal-safe.
std::atomic<ReportSpool*> crashSpool{nullptr};
std::atomic<const CrashNote*> crashKeys{nullptr};
std::atomic<bool> crashRecorded{false};
// The pipe backtrace_symbols_fd writes the symbolized frames into: read end, write end.
std::atomic<int> symbolReader{-1};
std::atomic<int> symbolWriter{-1};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
              std::atomic<ReportSpool*>::is_always_lock_free);

// Used once per process (crashRecorded lets only one writer in), so static buffers do: the
// handler may run on a small alternate stack.
char recordBuffer[64 * 1024];
char symbolBuffer[32 * 1024];

std::terminate_handler previousTerminate = nullptr;

CrashNote& versionNote() {
    static auto* note = new CrashNote();
    return *note;
}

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

// The crash record, built in recordBuffer without allocating. Appends that do not fit are left
// out whole; the last bytes are kept for the closing brackets, so the line always parses.
class RecordLine {
public:
    static constexpr std::size_t closingReserve = 64;

    bool fits(std::size_t size) const { return size_ + size + closingReserve <= sizeof recordBuffer; }
    bool text(const char* text) { return raw(text, length(text)); }
    bool raw(const char* data, std::size_t size) {
        if (!fits(size)) return false;
        for (std::size_t i = 0; i < size; ++i) recordBuffer[size_++] = data[i];
        return true;
    }
    // Only for the closing brackets, which the reserve keeps room for.
    void close(const char* text) {
        while (*text && size_ < sizeof recordBuffer) recordBuffer[size_++] = *text++;
    }
    void number(long long value) {
        char digits[24];
        int count = 0;
        const bool negative = value < 0;
        unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value)
                                                : static_cast<unsigned long long>(value);
        do {
            digits[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude > 0);
        if (negative) digits[count++] = '-';
        char ordered[24];
        for (int i = 0; i < count; ++i) ordered[i] = digits[count - 1 - i];
        raw(ordered, static_cast<std::size_t>(count));
    }
    void hex(std::uintptr_t value) {
        char digits[2 + 2 * sizeof value];
        std::size_t count = 0;
        digits[count++] = '0';
        digits[count++] = 'x';
        bool leading = true;
        for (int shift = static_cast<int>(sizeof value * 8) - 4; shift >= 0; shift -= 4) {
            const unsigned digit = (value >> shift) & 0xF;
            if (leading && digit == 0 && shift > 0) continue;
            leading = false;
            digits[count++] = "0123456789abcdef"[digit];
        }
        raw(digits, count);
    }
    // A JSON string. Bytes a JSON reader could refuse (controls, non-ASCII) are escaped or
    // replaced, so the record always parses.
    bool string(const char* data, std::size_t size) {
        if (!fits(size * 6 + 2)) return false;
        recordBuffer[size_++] = '"';
        for (std::size_t i = 0; i < size; ++i) {
            const auto c = static_cast<unsigned char>(data[i]);
            if (c == '"' || c == '\\') {
                recordBuffer[size_++] = '\\';
                recordBuffer[size_++] = static_cast<char>(c);
            } else if (c < 0x20) {
                const char escaped[] = {'\\', 'u', '0', '0', "0123456789abcdef"[c >> 4], "0123456789abcdef"[c & 0xF]};
                for (char e : escaped) recordBuffer[size_++] = e;
            } else {
                recordBuffer[size_++] = c < 0x80 ? static_cast<char>(c) : '?';
            }
        }
        recordBuffer[size_++] = '"';
        return true;
    }
    void note(const CrashNote& note) {
        if (size_ + closingReserve >= sizeof recordBuffer) return;
        size_ += note.copyTo(recordBuffer + size_, sizeof recordBuffer - closingReserve - size_);
    }
    const char* data() const { return recordBuffer; }
    std::size_t size() const { return size_; }

private:
    static std::size_t length(const char* text) {
        std::size_t size = 0;
        while (text[size]) ++size;
        return size;
    }

    std::size_t size_ = 0;
};

void beginRecord(RecordLine& line) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    line.text("{\"time\":");
    line.number(static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000);
    line.text(",\"pid\":");
    line.number(::getpid());
    line.text(",\"service\":\"crashReporter\",\"type\":\"crash\"");
}

void drain(int fd) {
    char scratch[512];
    while (::read(fd, scratch, sizeof scratch) > 0) {
    }
}

// The frames of the crashing thread, symbolized by backtrace_symbols_fd through the pipe (it
// does not allocate); bare addresses when the pipe is missing or gave nothing.
void appendBacktrace(RecordLine& line) {
    void* frames[maximumFrames];
    const int count = ::backtrace(frames, maximumFrames);
    if (!line.text(",\"backtrace\":[")) return;
    const int reader = symbolReader.load();
    const int writer = symbolWriter.load();
    std::size_t received = 0;
    if (reader >= 0 && writer >= 0) {
        drain(reader);
        ::backtrace_symbols_fd(frames, count, writer);
        ssize_t got = 0;
        while (received < sizeof symbolBuffer &&
               (got = ::read(reader, symbolBuffer + received, sizeof symbolBuffer - received)) > 0)
            received += static_cast<std::size_t>(got);
    }
    bool first = true;
    if (received > 0) {
        std::size_t start = 0;
        for (std::size_t i = 0; i <= received; ++i) {
            if (i < received && symbolBuffer[i] != '\n') continue;
            if (i > start) {
                if (!line.fits(i - start + 8)) break;
                if (!first) line.text(",");
                line.string(symbolBuffer + start, i - start);
                first = false;
            }
            start = i + 1;
        }
    } else {
        for (int i = 0; i < count && line.fits(24); ++i) {
            line.text(first ? "\"" : ",\"");
            line.hex(reinterpret_cast<std::uintptr_t>(frames[i]));
            line.text("\"");
            first = false;
        }
    }
    line.close("]");
}

// Adds what every crash record carries, closes it and writes it in one call, so it lands whole
// even while other threads append.
void finishRecord(RecordLine& line) {
    line.note(versionNote());
    if (const CrashNote* keys = crashKeys.load()) line.note(*keys);
    appendBacktrace(line);
    line.close("}\n");
    if (ReportSpool* spool = crashSpool.load()) {
        const int fd = spool->signalSafeDescriptor();
        if (fd >= 0) writeAll(fd, line.data(), line.size());
    }
}

bool carriesFaultAddress(int signal) {
    return signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE;
}

void onFatalSignal(int signal, siginfo_t* info, void*) {
    const int savedErrno = errno;
    if (crashSpool.load() && !crashRecorded.exchange(true)) {
        RecordLine line;
        beginRecord(line);
        line.text(",\"signal\":");
        line.number(signal);
        line.text(",\"signalName\":\"");
        line.text(signalName(signal));
        line.text("\"");
        if (info) {
            line.text(",\"signalCode\":");
            line.number(info->si_code);
            // Positive codes come from the kernel (a real fault); others from kill, raise or a
            // queue, which name the sender instead.
            if (info->si_code > 0 && carriesFaultAddress(signal)) {
                line.text(",\"faultAddress\":\"");
                line.hex(reinterpret_cast<std::uintptr_t>(info->si_addr));
                line.text("\"");
            } else if (info->si_code <= 0) {
                line.text(",\"senderPid\":");
                line.number(info->si_pid);
            }
        }
        finishRecord(line);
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
    if (crashSpool.load() && !crashRecorded.exchange(true)) {
        try {
            // Not in a signal handler: the exception may be described with the usual tools.
            std::string members = ",\"reason\":\"terminate\"";
            if (auto exception = describeCurrentException(); !exception.is_null()) {
                ReportRecord::shortenTexts(exception, 1024);
                members += ",\"exception\":" + exception.dump(-1, ' ', false, ReportRecord::Json::error_handler_t::replace);
            }
            RecordLine line;
            beginRecord(line);
            if (!line.raw(members.data(), members.size())) line.text(",\"reason\":\"terminate\"");
            // Straight to the descriptor: the spool's lock may be held by the thread that failed.
            finishRecord(line);
        } catch (...) {
        }
    }
    if (previousTerminate) previousTerminate();
    std::abort();
}

void installAlternateSignalStack() {
    stack_t current{};
    if (::sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE)) return;
    // Lets a stack overflow on this thread still reach the handler (which symbolizes frames, so
    // it gets room for that). Never freed.
    constexpr std::size_t size = 128 * 1024;
    stack_t alternate{};
    alternate.ss_sp = new char[size];
    alternate.ss_size = size;
    ::sigaltstack(&alternate, nullptr);
}

// Everything the handler would otherwise do for the first time while the process dies.
void prepareBacktraces() {
    // The first call loads the unwinder, which allocates.
    void* frames[4];
    (void)::backtrace(frames, 4);
    int ends[2];
    // Non-blocking both ways: a deep stack that fills the pipe loses frames, never hangs.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        symbolReader.store(ends[0]);
        symbolWriter.store(ends[1]);
    }
}

} // namespace

void CrashHandlers::noteVersion(std::string_view members) {
    versionNote().publish(members);
}

bool CrashHandlers::install(std::shared_ptr<ReportSpool> spool, std::shared_ptr<const CrashNote> customKeys) {
    static std::mutex mutex;
    static ReportSpool* installedFor = nullptr;
    std::lock_guard lock(mutex);
    if (installedFor) return installedFor == spool.get();

    if (spool->descriptor() < 0) return false;
    // The handlers outlive whoever installed them.
    static auto* keptSpool = new std::shared_ptr<ReportSpool>();
    static auto* keptKeys = new std::shared_ptr<const CrashNote>();
    *keptSpool = spool;
    *keptKeys = std::move(customKeys);
    installedFor = spool.get();
    (void)versionNote();
    prepareBacktraces();
    crashKeys.store(keptKeys->get());
    crashSpool.store(spool.get());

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
        auto described = ReportRecord::json(exception);
        ReportRecord::shortenTexts(described, 1024);
        spool->append(ReportRecord("crashReporter", "uncaughtException").set("exception", std::move(described)).line());
        if (previousHook) previousHook(exception);
    });
    return true;
}

} // namespace platform

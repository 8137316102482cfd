/*
 * Formats trace lines as a seconds stamp, an optional process tag, the category and the text
 * flattened to one line. Each line goes to the installed sink or to standard output, and is copied
 * into a buffer while capturing is on. The clock and sink are shared pointers copied out under the
 * mutex and called after it is released.
 */
#include "platform/desktop/Trace.h"

#include "platform/dispatch/DispatchBackend.h"
#include "platform/dispatch/DispatchTime.h"

#include <chrono>

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform {
namespace {

// One write per line, so lines from several threads (and processes sharing the terminal) never
// interleave inside a line.
void writeToStandardOutput(const std::string& line) {
    // The newline is appended before writing, so the whole line goes out in one write where the
    // system allows; a partial write continues from where it stopped.
    std::string whole = line + '\n';
    const char* data = whole.data();
    std::size_t left = whole.size();
    while (left > 0) {
        ssize_t written = ::write(STDOUT_FILENO, data, left);
        if (written < 0) {
            // A write interrupted by a signal is retried; any other error drops the rest of the
            // line.
            if (errno == EINTR) continue;
            return;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

// Seconds since the trace started: the virtual clock under the manual dispatch backend (which
// starts at 0 with the test), else the monotonic clock since the first reading.
double defaultClock() {
    if (dispatch::isManualBackend()) return DispatchTime::now().seconds;
    // The start is fixed on the first call, which the Trace constructor makes.
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

Trace& Trace::shared() {
    // Allocated once and never deleted, so it stays usable while other static objects are
    // destroyed.
    static Trace* trace = new Trace();
    return *trace;
}

Trace::Trace() : clock_(std::make_shared<const Clock>(defaultClock)) { defaultClock(); }

double Trace::now() const {
    std::shared_ptr<const Clock> clock;
    double origin;
    {
        std::lock_guard lock(mutex_);
        clock = clock_;
        origin = origin_;
    }
    return (*clock)() - origin;
}

std::string Trace::format(std::string_view category, std::string_view text) const {
    char stamp[32];
    // Right-aligned to seven characters with three decimals, so 2.5 seconds gives "  2.500 ".
    std::snprintf(stamp, sizeof stamp, "%7.3f ", now());
    std::string line = stamp;
    {
        std::lock_guard lock(mutex_);
        if (!processTag_.empty()) line += "[" + processTag_ + "] ";
    }
    line.append(category);
    line += ": ";
    // Carriage returns and newlines become spaces so one entry never spans lines.
    for (char c : text) line += (c == '\n' || c == '\r') ? ' ' : c;
    return line;
}

void Trace::emit(std::string_view category, std::string_view text) {
    std::string line = format(category, text);
    std::shared_ptr<const Sink> sink;
    {
        std::lock_guard lock(mutex_);
        // Lines are captured whether or not a sink is installed.
        if (capturing_) captured_.push_back(line);
        sink = sink_;
    }
    if (sink)
        (*sink)(line);
    else
        writeToStandardOutput(line);
}

void Trace::setProcessTag(std::string tag) {
    std::lock_guard lock(mutex_);
    processTag_ = std::move(tag);
}

void Trace::setSink(Sink sink) {
    std::lock_guard lock(mutex_);
    // An empty sink restores writing to standard output.
    sink_ = sink ? std::make_shared<const Sink>(std::move(sink)) : nullptr;
}

void Trace::setClock(Clock clock) {
    if (!clock) return;
    auto shared = std::make_shared<const Clock>(std::move(clock));
    // The new clock's current reading becomes the origin, so stamps restart at 0.
    double origin = (*shared)();
    std::lock_guard lock(mutex_);
    clock_ = std::move(shared);
    origin_ = origin;
}

void Trace::restart() {
    std::shared_ptr<const Clock> clock;
    {
        std::lock_guard lock(mutex_);
        clock = clock_;
    }
    double origin = (*clock)();
    std::lock_guard lock(mutex_);
    origin_ = origin;
}

void Trace::setCapturing(bool capturing) {
    std::lock_guard lock(mutex_);
    capturing_ = capturing;
}

std::vector<std::string> Trace::capturedLines() const {
    std::lock_guard lock(mutex_);
    return captured_;
}

void Trace::clearCaptured() {
    std::lock_guard lock(mutex_);
    captured_.clear();
}

}  // namespace platform

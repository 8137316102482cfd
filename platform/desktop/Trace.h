#pragma once
// The desktop's trace: one line for every change a person would see or do (status item, menu
// choices, banners, windows, pages, keys and clicks, commands a presentation application
// received, alerts, browser pages). Each line reads "<seconds since start> <category>: <text>",
// for example "  1.503 keynote: slide 2 of 5". It is the demo's output and what end-to-end tests
// read. Lines go whole, each with one write, to standard output unless a sink replaces that;
// lines can also be kept in memory for tests. Any thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Trace {
public:
    // Receives one whole line, without the trailing newline.
    using Sink = std::function<void(const std::string& line)>;
    // Seconds on some clock; the trace subtracts the reading taken when it started.
    using Clock = std::function<double()>;

    // The process-wide trace (never destroyed). Its clock is the dispatch clock, so lines carry
    // virtual time under the manual dispatch backend.
    static Trace& shared();

    Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // Writes "<time> <category>: <text>". Text containing line breaks is written on one line
    // (breaks become spaces) so one call is always one line.
    void emit(std::string_view category, std::string_view text);

    // Names the process in every later line ("<time> [<tag>] <category>: <text>"), so lines of
    // several processes of the bundle sharing one output can be told apart; empty: no tag.
    void setProcessTag(std::string tag);

    // Null restores standard output. The sink is called outside the trace's lock, possibly from
    // several threads at once.
    void setSink(Sink sink);
    // Replaces the clock and restarts the time origin at its current reading.
    void setClock(Clock clock);
    // Restarts the time origin (seconds since start count from now).
    void restart();

    // Keeps every emitted line (whole, without its newline) in memory too.
    void setCapturing(bool capturing);
    std::vector<std::string> capturedLines() const;
    void clearCaptured();

    // The line emit() would write now, without its newline (exposed for tests of the format).
    std::string format(std::string_view category, std::string_view text) const;

private:
    double now() const;

    mutable std::mutex mutex_;
    std::shared_ptr<const Sink> sink_;
    std::shared_ptr<const Clock> clock_;
    double origin_ = 0;
    bool capturing_ = false;
    std::string processTag_;
    std::vector<std::string> captured_;
};

} // namespace platform

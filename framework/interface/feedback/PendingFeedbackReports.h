#pragma once
// The cancelled sends whose failure is still to be reported. A cancelled request completes later,
// as a failure the form reports then; a process that ended first (the crash-mode form's Quit, or
// the observer ending once the form's window closed) would lose that report. Whoever ends the
// process waits for them here. Main thread, like the form.
#include <cstddef>
#include <functional>

namespace velmora {

class PendingFeedbackReports {
public:
    PendingFeedbackReports() = delete;

    // How long an ending process waits for the reports at most: the transport completes a
    // cancelled request at once, and one that never does must not keep the process.
    static constexpr double patienceSeconds = 10;

    // A request was cancelled: its completion's report is to come.
    static void begin();
    // That report has been made.
    static void end();
    static std::size_t count();
    // Runs `then` on the main queue once none is left (on a later turn when none is now), or
    // after patienceSeconds, whichever comes first; once either way.
    static void whenNoneLeft(std::function<void()> then);
};

} // namespace velmora

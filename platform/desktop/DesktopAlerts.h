#pragma once
// Modal alerts. An alert is answered at once by the first queued answer that names one of its
// buttons (a title, or a 0-based index), else by its first (default) button. Traced
// ("alert: <message> [A | B] -> A"). Any thread.
#include <deque>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

namespace platform {

struct AlertRequest {
    std::string messageText;
    std::string informativeText;
    std::vector<std::string> buttons;  // in order of addition; the first is the default

    bool operator==(const AlertRequest&) const = default;
};

class DesktopAlerts {
public:
    using Answer = std::variant<std::string, int>;

    DesktopAlerts() = default;
    DesktopAlerts(const DesktopAlerts&) = delete;
    DesktopAlerts& operator=(const DesktopAlerts&) = delete;

    // The 0-based index of the chosen button (0 for an alert without buttons: its implicit OK).
    int run(const AlertRequest& alert);
    // Queues an answer for the next alert. An answer that names no button of that alert is used
    // up and the default button answers.
    void queueAnswer(Answer answer);
    std::vector<AlertRequest> shown() const;  // oldest first

private:
    mutable std::mutex mutex_;
    std::deque<Answer> answers_;
    std::vector<AlertRequest> shown_;
};

} // namespace platform

/*
 * Answers modal alerts without showing them. run records the alert, takes the oldest queued answer
 * if there is one, turns it into a button index and traces the outcome. queueAnswer and shown
 * share the answer queue and the log under one mutex, while the button is chosen after the lock is
 * released.
 */
#include "platform/desktop/DesktopAlerts.h"

#include "platform/desktop/Trace.h"

#include <optional>

namespace platform {

int DesktopAlerts::run(const AlertRequest& alert) {
    std::optional<Answer> answer;
    {
        std::lock_guard lock(mutex_);
        shown_.push_back(alert);
        if (!answers_.empty()) {
            answer = answers_.front();
            answers_.pop_front();
        }
    }
    int chosen = 0;
    if (answer) {
        if (const auto* title = std::get_if<std::string>(&*answer)) {
            // If two buttons share the answered title, the loop keeps the last matching index. A
            // title or index that names no button leaves 0. For example, buttons [Save, Cancel]
            // with the answer 5 give 0.
            for (std::size_t i = 0; i < alert.buttons.size(); ++i)
                if (alert.buttons[i] == *title) chosen = static_cast<int>(i);
        } else {
            const int index = std::get<int>(*answer);
            if (index >= 0 && static_cast<std::size_t>(index) < alert.buttons.size()) chosen = index;
        }
    }
    std::string buttons;
    for (const auto& button : alert.buttons) buttons += (buttons.empty() ? "" : " | ") + button;
    std::string text = "\"" + alert.messageText + "\"";
    if (!alert.informativeText.empty()) text += " \"" + alert.informativeText + "\"";
    // An alert without buttons is traced as answered by "OK", and chosen stays 0, so the index is
    // never used out of range.
    text += " [" + buttons + "] -> " + (alert.buttons.empty() ? std::string("OK") : alert.buttons[static_cast<std::size_t>(chosen)]);
    Trace::shared().emit("alert", text);
    return chosen;
}

void DesktopAlerts::queueAnswer(Answer answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(std::move(answer));
}

std::vector<AlertRequest> DesktopAlerts::shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
}

}  // namespace platform

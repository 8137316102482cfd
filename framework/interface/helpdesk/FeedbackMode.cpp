/*
 * Maps each feedback mode to its fixed ticket text and maps the text back.
 */
#include "framework/interface/helpdesk/FeedbackMode.h"

namespace velmora {

const std::string& rawValue(FeedbackMode mode) {
    static const std::string user = "Submitted by User (via App)";
    static const std::string crash = "Automatic Crash Report";
    // Any mode other than crashInitiated gives the user text.
    return mode == FeedbackMode::crashInitiated ? crash : user;
}

std::optional<FeedbackMode> feedbackModeFromRawValue(std::string_view text) {
    // Both modes are tried in turn, and an unmatched text gives none.
    for (auto mode : {FeedbackMode::userInitiated, FeedbackMode::crashInitiated}) {
        if (rawValue(mode) == text) return mode;
    }
    return std::nullopt;
}

} // namespace velmora

#pragma once
// The poll page's script hooks of the manual results trigger.
#include <string>

namespace velmora {

struct ManualTriggerJavaScriptCode {
    ManualTriggerJavaScriptCode() = delete;

    // "true" (in any case) once the page's results trigger has run.
    static inline const std::string evaluatePollResults = "has_manual_poll_results_trigger_been_invoked()";
    // Runs the page's results trigger.
    static inline const std::string triggerPollResults = "manual_poll_results_trigger()";
};

} // namespace velmora

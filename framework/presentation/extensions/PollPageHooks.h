#pragma once
// What the poll-page extensions share: which events they may take, and the page's answer to
// whether its results trigger has already run.
#include <optional>
#include <string>

namespace platform {
class Event;
}

namespace velmora {

class JavaScriptEvaluatorProtocol;

struct PollPageHooks {
    PollPageHooks() = delete;

    // A left click, or a key press whose first character (modifiers ignored) is the right arrow.
    static bool isTakeableEvent(const platform::Event& event);
    // True when the page gave no answer or said "true" in any case: the extension then leaves
    // the event alone.
    static bool resultsTriggerInvokedOrUnknown(const JavaScriptEvaluatorProtocol& evaluator);
    // Locale-aware lowercasing of UTF-8 text (the user's default locale).
    static std::string lowercased(const std::string& text);
};

} // namespace velmora

/*
 * Shared checks of the poll-page extensions, answered from the event's type and first character
 * and from one synchronous script run.
 */
#include "framework/presentation/extensions/PollPageHooks.h"

#include "framework/display/manager/VelmoraKeyCodes.h"
#include "framework/display/web/JavaScriptEvaluatorProtocol.h"
#include "framework/presentation/extensions/ManualTriggerJavaScriptCode.h"
#include "platform/appkit/Event.h"
#include "platform/foundation/UnicodeText.h"

namespace velmora {

bool PollPageHooks::isTakeableEvent(const platform::Event& event) {
    switch (event.type()) {
    case platform::EventType::leftMouseDown: return true;
    case platform::EventType::keyDown: {
        // A key event without characters gives no value and is not taken.
        const auto key = event.firstCharacterIgnoringModifiers();
        return key && *key == VelmoraKeyCodes::RightArrow;
    }
    default: return false;
    }
}

bool PollPageHooks::resultsTriggerInvokedOrUnknown(const JavaScriptEvaluatorProtocol& evaluator) {
    const auto invoked = evaluator.evaluateJavaScriptSync(ManualTriggerJavaScriptCode::evaluatePollResults);
    // No result counts as invoked, so a page that gives no answer never has its events taken;
    // "TRUE" and "True" also match after lowercasing.
    return !invoked || lowercased(*invoked) == "true";
}

std::string PollPageHooks::lowercased(const std::string& text) {
    return platform::unicode::localizedLowercased(text);
}

} // namespace velmora

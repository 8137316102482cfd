/*
 * Implements the page-hook extension. specifications first asks the page whether its results
 * trigger has run and then asks for the name of its trigger function. If that name tests truthy
 * and the event can be taken, it calls the function. Each step logs through the registered host's
 * logger when there is one.
 */
#include "framework/presentation/extensions/JavaScriptExtension.h"

#include "framework/presentation/extensions/PollPageHooks.h"
#include "framework/presentation/host/PresentationHost.h"
#include "platform/foundation/UrlComponents.h"

namespace velmora {

JavaScriptExtension::JavaScriptExtension(std::string jsFuncNameCode,
                                         std::shared_ptr<const JavaScriptEvaluatorProtocol> jsEvaluator)
    : jsFuncNameCode_(std::move(jsFuncNameCode)), jsEvaluator_(std::move(jsEvaluator)) {}

bool JavaScriptExtension::respondsTo(const platform::Event& event) { return PollPageHooks::isTakeableEvent(event); }

bool JavaScriptExtension::specifications(const PollSpecificationsProtocol&, const platform::Event& respondsToEvent,
                                         const platform::Object*) const {
    if (!jsEvaluator_) return false;
    // This runs before the event is checked, so the page is queried for every event offered.
    if (PollPageHooks::resultsTriggerInvokedOrUnknown(*jsEvaluator_)) return false;

    debug("running js code " + jsFuncNameCode_);
    const auto triggerName = jsEvaluator_->evaluateJavaScriptSync(jsFuncNameCode_);
    if (!triggerName) return false;
    debug("returned result \"" + *triggerName + "\"");
    // An empty name would build the bare scripts "!!" and "()", so the check ends here.
    if (triggerName->empty()) return false;

    // Only an explicit "false" stops here: a page that cannot answer the test still gets the call.
    if (jsEvaluator_->evaluateJavaScriptSync("!!" + *triggerName) == std::optional<std::string>("false")) {
        debug("invalid response");
        return false;
    }
    if (!respondsTo(respondsToEvent)) return false;
    jsEvaluator_->evaluateJavaScriptSync(*triggerName + "()");
    return true;
}

platform::UrlComponents JavaScriptExtension::modifyingUrlComponents(platform::UrlComponents components) const {
    return components;
}

void JavaScriptExtension::debug(const std::string& message) const {
    // Without a registered host or logger, the message is dropped.
    if (auto host = PresentationHost::registered())
        if (auto logger = host->logger()) logger->log(LogLevel::debug, *this, message);
}

} // namespace velmora

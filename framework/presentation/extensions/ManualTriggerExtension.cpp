/*
 * specifications checks the page's invoked flag and then the event; for a takeable event while the
 * trigger has not run, it runs manual_poll_results_trigger() and reports the event taken.
 * modifyingUrlComponents marks the poll URL with the query item.
 */
#include "framework/presentation/extensions/ManualTriggerExtension.h"

#include "framework/display/web/JavaScriptEvaluator.h"
#include "framework/presentation/extensions/ManualTriggerJavaScriptCode.h"
#include "framework/presentation/extensions/PollPageHooks.h"
#include "platform/foundation/UrlComponents.h"

namespace velmora {

ManualTriggerExtension::ManualTriggerExtension(std::shared_ptr<const JavaScriptEvaluatorProtocol> jsEvaluator)
    : jsEvaluator_(jsEvaluator ? std::move(jsEvaluator) : std::make_shared<JavaScriptEvaluator>()) {}

bool ManualTriggerExtension::respondsTo(const platform::Event& event) { return PollPageHooks::isTakeableEvent(event); }

bool ManualTriggerExtension::specifications(const PollSpecificationsProtocol&, const platform::Event& respondsToEvent,
                                            const platform::Object*) const {
    // The page is asked for every event offered, also for one this extension cannot take.
    if (PollPageHooks::resultsTriggerInvokedOrUnknown(*jsEvaluator_)) return false;
    if (!respondsTo(respondsToEvent)) return false;
    jsEvaluator_->evaluateJavaScriptSync(ManualTriggerJavaScriptCode::triggerPollResults);
    return true;
}

platform::UrlComponents ManualTriggerExtension::modifyingUrlComponents(platform::UrlComponents components) const {
    // A URL without a query starts from an empty list, and existing items are kept with the flag
    // appended after them.
    auto items = components.queryItems().value_or(std::vector<platform::UrlQueryItem>{});
    items.push_back(platform::UrlQueryItem{queryItemName, std::nullopt});
    components.setQueryItems(items);
    return components;
}

} // namespace velmora

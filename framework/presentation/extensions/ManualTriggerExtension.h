#pragma once
// The manual results trigger: the poll page URL asks for it, and the first left click or
// right-arrow press runs the page's results trigger instead of moving the show on, until the
// page says the trigger has run. Immutable; asked on the main thread.
#include "framework/display/web/JavaScriptEvaluatorProtocol.h"
#include "framework/presentation/parsing/PollSpecificationsExtensionProtocol.h"

#include <memory>
#include <string>

namespace velmora {

class ManualTriggerExtension final : public PollSpecificationsExtensionProtocol {
public:
    static inline const std::string queryItemName = "manual_poll_trigger";

    // Null takes a JavaScriptEvaluator over the open poll window.
    explicit ManualTriggerExtension(std::shared_ptr<const JavaScriptEvaluatorProtocol> jsEvaluator = nullptr);

    const std::shared_ptr<const JavaScriptEvaluatorProtocol>& jsEvaluator() const { return jsEvaluator_; }

    // The kind of event an extension may take: a left click or a right-arrow press.
    static bool respondsTo(const platform::Event& event);

    bool specifications(const PollSpecificationsProtocol& specifications, const platform::Event& respondsToEvent,
                        const platform::Object* sender) const override;
    // Appends "manual_poll_trigger" without a value to the query.
    platform::UrlComponents modifyingUrlComponents(platform::UrlComponents components) const override;

private:
    const std::shared_ptr<const JavaScriptEvaluatorProtocol> jsEvaluator_;
};

} // namespace velmora

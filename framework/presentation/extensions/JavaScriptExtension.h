#pragma once
// The page hook every poll slide carries: the page names a trigger function through a script
// hook, and a left click or right-arrow press runs that function instead of moving the show on,
// until the page says its results trigger has run. Immutable; asked on the main thread.
#include "framework/display/web/JavaScriptEvaluatorProtocol.h"
#include "framework/presentation/parsing/PollSpecificationsExtensionProtocol.h"
#include "platform/foundation/Object.h"

#include <memory>
#include <string>

namespace velmora {

// An Object so that it can be the sender of its log records.
class JavaScriptExtension final : public PollSpecificationsExtensionProtocol, public platform::Object {
public:
    JavaScriptExtension(std::string jsFuncNameCode, std::shared_ptr<const JavaScriptEvaluatorProtocol> jsEvaluator);

    const std::string& jsFuncNameCode() const { return jsFuncNameCode_; }
    const std::shared_ptr<const JavaScriptEvaluatorProtocol>& jsEvaluator() const { return jsEvaluator_; }

    // The kind of event an extension may take: a left click or a right-arrow press.
    static bool respondsTo(const platform::Event& event);

    bool specifications(const PollSpecificationsProtocol& specifications, const platform::Event& respondsToEvent,
                        const platform::Object* sender) const override;
    // Unchanged.
    platform::UrlComponents modifyingUrlComponents(platform::UrlComponents components) const override;

private:
    void debug(const std::string& message) const;

    const std::string jsFuncNameCode_;
    const std::shared_ptr<const JavaScriptEvaluatorProtocol> jsEvaluator_;
};

} // namespace velmora

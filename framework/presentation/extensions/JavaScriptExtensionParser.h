#pragma once
// Gives every poll slide the page-hook extension; the notes are not read. Immutable.
#include "framework/presentation/extensions/JavaScriptExtension.h"
#include "framework/presentation/parsing/PollSpecificationsExtensionParserProtocol.h"

namespace velmora {

class JavaScriptExtensionParser final : public PollSpecificationsExtensionParserProtocol {
public:
    // The page's hook that names its trigger function.
    static inline const std::string getManualTriggerCode = "get_manual_trigger()";

    // A null evaluator takes a JavaScriptEvaluator over the open poll window.
    explicit JavaScriptExtensionParser(std::string jsFuncNameCode = getManualTriggerCode,
                                       std::shared_ptr<const JavaScriptEvaluatorProtocol> jsEvaluator = nullptr);

    const std::string& jsFuncNameCode() const { return jsFuncNameCode_; }
    const std::shared_ptr<const JavaScriptEvaluatorProtocol>& jsEvaluator() const { return jsEvaluator_; }

    // Always one new JavaScriptExtension over the parser's hook and evaluator.
    std::optional<PollSpecificationsExtensions> parseExtension(const std::string& fromNotes) const override;

private:
    const std::string jsFuncNameCode_;
    const std::shared_ptr<const JavaScriptEvaluatorProtocol> jsEvaluator_;
};

} // namespace velmora

#pragma once
// Gives the manual-trigger extension to notes that hold "<manual-trigger>" anywhere. Immutable.
#include "framework/presentation/extensions/ManualTriggerExtension.h"
#include "framework/presentation/parsing/PollSpecificationsExtensionParserProtocol.h"

namespace velmora {

class ManualTriggerExtensionParser final : public PollSpecificationsExtensionParserProtocol {
public:
    static inline const std::string tag = "<manual-trigger>";

    // Null takes a JavaScriptEvaluator over the open poll window.
    explicit ManualTriggerExtensionParser(std::shared_ptr<const JavaScriptEvaluatorProtocol> jsEvaluator = nullptr);

    const std::shared_ptr<const ManualTriggerExtension>& manualTriggerExtension() const {
        return manualTriggerExtension_;
    }

    // The parser's one extension when the notes hold the tag (case-sensitive); none otherwise.
    std::optional<PollSpecificationsExtensions> parseExtension(const std::string& fromNotes) const override;

private:
    const std::shared_ptr<const ManualTriggerExtension> manualTriggerExtension_;
};

} // namespace velmora

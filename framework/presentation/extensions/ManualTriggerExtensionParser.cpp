/*
 * Every matching parse returns the one extension made in the constructor, so all tagged slides
 * share it and its evaluator.
 */
#include "framework/presentation/extensions/ManualTriggerExtensionParser.h"

namespace velmora {

ManualTriggerExtensionParser::ManualTriggerExtensionParser(std::shared_ptr<const JavaScriptEvaluatorProtocol> jsEvaluator)
    : manualTriggerExtension_(std::make_shared<ManualTriggerExtension>(std::move(jsEvaluator))) {}

std::optional<PollSpecificationsExtensions> ManualTriggerExtensionParser::parseExtension(
    const std::string& fromNotes) const {
    // This is a plain substring search, so the tag may sit anywhere, even inside other text.
    if (fromNotes.find(tag) == std::string::npos) return std::nullopt;
    return PollSpecificationsExtensions{manualTriggerExtension_};
}

} // namespace velmora

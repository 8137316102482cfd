/*
 * Each parse makes a new JavaScriptExtension that shares the parser's hook text and evaluator, so
 * every poll slide gets one whatever its notes hold.
 */
#include "framework/presentation/extensions/JavaScriptExtensionParser.h"

#include "framework/display/web/JavaScriptEvaluator.h"

namespace velmora {

JavaScriptExtensionParser::JavaScriptExtensionParser(std::string jsFuncNameCode,
                                                     std::shared_ptr<const JavaScriptEvaluatorProtocol> jsEvaluator)
    : jsFuncNameCode_(std::move(jsFuncNameCode)),
      jsEvaluator_(jsEvaluator ? std::move(jsEvaluator) : std::make_shared<JavaScriptEvaluator>()) {}

std::optional<PollSpecificationsExtensions> JavaScriptExtensionParser::parseExtension(const std::string&) const {
    return PollSpecificationsExtensions{std::make_shared<JavaScriptExtension>(jsFuncNameCode_, jsEvaluator_)};
}

} // namespace velmora

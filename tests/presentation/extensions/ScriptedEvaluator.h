#pragma once
// A page that answers script hooks from a table and records every script it was asked to run.
#include "framework/display/web/JavaScriptEvaluatorProtocol.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velmora::testing {

class ScriptedEvaluator final : public JavaScriptEvaluatorProtocol {
public:
    // A script missing from the table gives none (no page to ask).
    explicit ScriptedEvaluator(std::map<std::string, std::optional<std::string>> answers = {})
        : answers_(std::move(answers)) {}

    std::optional<std::string> evaluateJavaScriptSync(const std::string& script) const override {
        std::lock_guard lock(mutex_);
        scripts_.push_back(script);
        auto found = answers_.find(script);
        return found == answers_.end() ? std::nullopt : found->second;
    }

    std::vector<std::string> scripts() const {
        std::lock_guard lock(mutex_);
        return scripts_;
    }

private:
    const std::map<std::string, std::optional<std::string>> answers_;
    mutable std::mutex mutex_;
    mutable std::vector<std::string> scripts_;
};

} // namespace velmora::testing

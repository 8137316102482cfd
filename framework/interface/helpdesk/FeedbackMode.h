#pragma once
// How a feedback ticket came about; it travels inside every ticket as its raw text.
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

enum class FeedbackMode { userInitiated, crashInitiated };

const std::string& rawValue(FeedbackMode mode);
// The mode whose raw text is exactly `rawValue` (case-sensitive, whole text); none otherwise.
std::optional<FeedbackMode> feedbackModeFromRawValue(std::string_view rawValue);

} // namespace velmora

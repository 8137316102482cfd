#pragma once
// The release stage of a build: alpha, beta or the final release. Any thread.
#include <optional>
#include <string_view>

namespace platform {

enum class ReleaseStage { alpha, beta, final };

// "alpha", "beta", "final".
std::string_view stageName(ReleaseStage stage);
std::optional<ReleaseStage> stageNamed(std::string_view name);

} // namespace platform

/*
 * Maps each release stage to its lowercase name and back; stageNamed accepts exactly those three
 * names, case-sensitively.
 */
#include "platform/services/ReleaseStage.h"

namespace platform {

std::string_view stageName(ReleaseStage stage) {
    switch (stage) {
    case ReleaseStage::alpha: return "alpha";
    case ReleaseStage::beta: return "beta";
    case ReleaseStage::final: return "final";
    }
    // Reached only for a value outside the enumerators.
    return "final";
}

std::optional<ReleaseStage> stageNamed(std::string_view name) {
    for (ReleaseStage stage : {ReleaseStage::alpha, ReleaseStage::beta, ReleaseStage::final}) {
        if (stageName(stage) == name) return stage;
    }
    return std::nullopt;
}

} // namespace platform

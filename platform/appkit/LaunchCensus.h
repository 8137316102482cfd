#pragma once
// How a launch turn counts the other instances of a bundle from what their registry entries say:
// each main instance with its observer (one being launched counts, unless it is the instance
// counting; one that ended keeps its place), then the observers no main instance names. Instances
// without a role and those that asked to quit do not count, except the instance's own launcher:
// its entry may say nothing because it could not be written, and it still runs as a main
// instance. Plain values, any thread.
#include "platform/appkit/InstanceRole.h"

#include <optional>
#include <sys/types.h>
#include <vector>

namespace platform {

struct LaunchCensus {
    struct Instance {
        pid_t pid = 0;
        InstanceRole role = InstanceRole::undecided;
        std::optional<pid_t> observer = std::nullopt;  // a main instance's: 0 while it is being launched
    };
    struct Counted {
        pid_t pid = 0;  // 0: an observer being launched, or one that ended
        InstanceRole role = InstanceRole::undecided;
        bool operator==(const Counted&) const = default;
    };

    std::vector<Counted> others;
    pid_t loneObserver = 0;  // the first observer no main instance names; 0 when none

    // `instances` in the order they joined (this one and its launcher may be among them);
    // `launcher` is the instance that started this one, 0 when none of ours did.
    static LaunchCensus count(const std::vector<Instance>& instances, pid_t self, pid_t launcher);
};

} // namespace platform

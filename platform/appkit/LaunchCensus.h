#pragma once
// How a launch turn counts the other instances of a bundle from what their registry entries say:
// each main instance with its observer (one being launched counts, unless it is the instance
// counting; one that ended keeps its place), then the observers no main instance names. An
// observer is named by its process identifier and, when recorded, its start time: a pid left
// behind by an observer that ended may name a later process. Instances that asked to quit do not
// count. An instance without a role yet that started before this one counts as a main instance
// with its observer being launched (it may be stopped between its count and its record, and
// decide later as one); so does the instance's own launcher, whose entry may say nothing because
// it could not be written (or because it is no instance the registry can check). The observer a
// main instance launched counts that main instance alone: it is the one that instance waits for.
// Plain values, any thread.
#include "platform/appkit/InstanceRole.h"

#include <cstdint>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace platform {

struct LaunchCensus {
    struct Instance {
        pid_t pid = 0;
        InstanceRole role = InstanceRole::undecided;
        std::optional<pid_t> observer = std::nullopt;  // a main instance's: 0 while it is being launched
        std::optional<std::uint64_t> observerStartTime = std::nullopt;  // when recorded
        std::uint64_t startTime = 0;
        // Started (or joined the registry) before the instance counting.
        bool earlier = true;
        // A lone observer that a new main instance can take as its own: it will learn of it from
        // the registry that main instance records in.
        bool claimable = true;
    };
    struct Counted {
        pid_t pid = 0;  // 0: an observer being launched, or one that ended
        InstanceRole role = InstanceRole::undecided;
        bool operator==(const Counted&) const = default;
    };

    std::vector<Counted> others;
    pid_t loneObserver = 0;  // the first claimable observer no main instance names; 0 when none

    // `instances` in the order they joined (this one and its launcher may be among them);
    // `launcher` is the instance that started this one, 0 when none of ours did; `selfStartTime`
    // tells this process from an earlier one with the same identifier.
    static LaunchCensus count(const std::vector<Instance>& instances, pid_t self, pid_t launcher,
                              std::uint64_t selfStartTime = 0);
};

} // namespace platform

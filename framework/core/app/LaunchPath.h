#pragma once
// What the did-finish-launching handler does, given the arguments and how many other instances
// of this bundle run: with two or more others this process asks to quit (and still goes on with
// the rest of the handler until the request is delivered); with "--observerMode" and at least
// one other it watches the first of them; with "--observerMode" and a launcher that ended before
// the count it is still an observer (that end is the crash it exists for: a main instance crashing
// at every start must not make each of its observers a main instance in turn); otherwise it
// launches as the main instance.
#include <cstddef>
#include <string>
#include <vector>

namespace velmora {

struct LaunchPath {
    bool requestsTermination = false;
    bool observerMode = false;  // watch the first other instance

    static LaunchPath choose(const std::vector<std::string>& arguments, std::size_t otherInstanceCount,
                             bool launcherEnded = false);

    bool operator==(const LaunchPath&) const = default;
};

} // namespace velmora

// Fuzzes scenario files (the desktop the application builds from VELMORA_DESKTOP). Whatever the
// file holds, parsing gives a scenario or an error text, never an exception or a crash; an
// accepted scenario has a screen, and only actions it can schedule (times from 0 to the dispatch
// clock's horizon) that all run on the virtual clock without harm.
#include "platform/desktop/Scenario.h"
#include "platform/desktop/Trace.h"
#include "platform/dispatch/DispatchBackend.h"
#include "platform/dispatch/DispatchTime.h"
#include "fuzz/FuzzInvariant.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

using velmora::fuzzing::require;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::dispatch::useManualBackend();
    // The trace would write a line per screen and action to standard output.
    platform::Trace::shared().setSink([](const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Relative picture paths lead nowhere; the corpus has no pictures.
    auto result = platform::Scenario::parse(text, "/nonexistent/velmora-fuzz");
    if (!result) {
        require(!result.error.empty(), "a refusal says why");
        return 0;
    }
    const auto& scenario = *result.scenario;
    require(scenario.desktop() != nullptr, "an accepted scenario has a desktop");
    require(!scenario.desktop()->screens().empty(), "an accepted scenario has a screen");

    const auto& actions = scenario.actions();
    for (const auto& action : actions) {
        require(std::isfinite(action.time), "action times are finite");
        require(action.time >= 0 && action.time <= platform::DispatchTime::maximumDelay,
                "action times lie within what the clock schedules");
        require(static_cast<bool>(action.perform), "every action does something");
        require(!action.description.empty(), "every action is described");
    }

    // Every action in time order, as play() would, then whatever they queued.
    std::vector<std::size_t> order(actions.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return actions[a].time < actions[b].time; });
    for (std::size_t index : order) {
        scenario.perform(index);
        platform::dispatch::runUntilIdle();
    }
    platform::dispatch::advance(60);
    return 0;
}

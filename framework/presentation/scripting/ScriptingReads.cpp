/*
 * Implements the shared reads with fallbacks: absent text reads as empty, an absent Boolean as
 * false, and an integer as 0 unless it comes back as an exact integral real.
 */
#include "framework/presentation/scripting/ScriptingReads.h"

#include <cmath>

namespace velmora {

ScriptingApplicationOpener defaultScriptingApplicationOpener() {
    // ScriptingApplication::withProcessIdentifier is called anew for each open.
    return [](pid_t pid) { return platform::ScriptingApplication::withProcessIdentifier(pid); };
}

std::string readText(const platform::ScriptingObject& object, const std::string& member) {
    auto text = object.textProperty(member);
    return text ? *text : std::string();
}

bool readBoolean(const platform::ScriptingObject& object, const std::string& member) {
    return object.property(member).boolValue().value_or(false);
}

std::int64_t readInteger(const platform::ScriptingObject& object, const std::string& member) {
    const auto value = object.property(member);
    if (auto integer = value.intValue()) return *integer;
    // Numbers may come back as reals; an integral one still names the slide.
    if (auto real = value.doubleValue(); real && std::isfinite(*real) && std::trunc(*real) == *real &&
                                         std::abs(*real) < 9.2e18) {
        // The bound 9.2e18 stays below the int64 limit of about 9.22e18, so the cast cannot
        // overflow; for example, 7.0 gives 7, while 7.5 and infinity give 0.
        return static_cast<std::int64_t>(*real);
    }
    // Also reached when the value is neither an integer nor a real.
    return 0;
}

} // namespace velmora

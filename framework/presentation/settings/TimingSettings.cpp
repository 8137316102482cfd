/*
 * Implements the timing settings as a read of the standard user defaults followed by one sanitizer
 * per setting.
 */
#include "framework/presentation/settings/TimingSettings.h"

#include "platform/foundation/UserDefaults.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

double setting(const char* key) {
    auto defaults = platform::UserDefaults::standard();
    // A missing defaults object and a missing value both read as 0, which each sanitizer then
    // maps.
    return defaults ? defaults->doubleForKey(key).value_or(0) : 0;
}

} // namespace

double TimingSettings::sanitizedTimerInterval(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) return 0.5;
    // For example, 0 or -1 gives 0.5, 0.01 gives 0.05, and 120 gives 60.
    return std::clamp(seconds, 0.05, 60.0);
}

double TimingSettings::timerInterval() { return sanitizedTimerInterval(setting("timerInterval")); }

double TimingSettings::sanitizedPostActivateDelay(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return 1.0;
    // For example, 0 stays 0, -2 gives 1.0, and 30 gives 10.
    return std::min(seconds, 10.0);
}

double TimingSettings::postActivateDelay() { return sanitizedPostActivateDelay(setting("postActivateDelay")); }

} // namespace velmora

/*
 * Holds a simulated application's fixed identity and links it to its desktop through a weak
 * reference. Activation and termination reach the desktop only while that desktop still exists,
 * and a terminated application refuses activation and reports itself inactive.
 */
#include "platform/desktop/SimulatedApplication.h"

#include "platform/desktop/Desktop.h"
#include "platform/desktop/KeynoteSimulation.h"
#include "platform/desktop/PowerPointSimulation.h"
#include "platform/desktop/Trace.h"

#include <cctype>

namespace platform {
namespace {

// Keynote and PowerPoint are matched by bundle identifier whatever their name. Any other
// application gets its name lower-cased with whitespace removed, so "Quick Time" gives
// "quicktime". An empty or all-whitespace name gives "application".
std::string categoryFor(const std::string& bundleIdentifier, const std::string& name) {
    if (bundleIdentifier == KeynoteSimulation::identifier) return "keynote";
    if (bundleIdentifier == PowerPointSimulation::identifier) return "powerpoint";
    std::string category;
    for (char c : name)
        if (!std::isspace(static_cast<unsigned char>(c)))
            category += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return category.empty() ? "application" : category;
}

}  // namespace

// The category is computed from the members rather than the moved-from parameters, which works
// because both are declared before traceCategory_.
SimulatedApplication::SimulatedApplication(std::string bundleIdentifier, std::string name, pid_t pid)
    : bundleIdentifier_(std::move(bundleIdentifier)),
      name_(std::move(name)),
      traceCategory_(categoryFor(bundleIdentifier_, name_)),
      pid_(pid) {}

void SimulatedApplication::attach(const std::shared_ptr<Desktop>& desktop, pid_t pid) {
    {
        std::lock_guard lock(desktopMutex_);
        desktop_ = desktop;
    }
    pid_.store(pid);
}

std::shared_ptr<Desktop> SimulatedApplication::desktop() const {
    std::lock_guard lock(desktopMutex_);
    return desktop_.lock();
}

bool SimulatedApplication::isActive() const {
    if (isTerminated()) return false;
    auto current = desktop();
    return current && current->isActive(processIdentifier());
}

bool SimulatedApplication::activate() {
    if (isTerminated()) return false;
    auto current = desktop();
    return current && current->activate(processIdentifier());
}

void SimulatedApplication::terminate() {
    // Only the first call gets past this, so the hook and the quit trace run once even when calls
    // overlap.
    if (terminated_.exchange(true)) return;
    willTerminate();
    trace("quit");
    if (auto current = desktop()) current->applicationTerminated(processIdentifier());
}

void SimulatedApplication::handleInput(const InputEvent&) {}

void SimulatedApplication::trace(const std::string& text) const { Trace::shared().emit(traceCategory_, text); }

}  // namespace platform

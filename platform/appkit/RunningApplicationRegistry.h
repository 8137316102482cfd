#pragma once
// Makes and keeps track of RunningApplication objects so that one process gives one object while
// it is held, and turns the ends of processes and desktop applications into isTerminated changes
// on the main queue. Internal to platform/appkit. Any thread.
#include "platform/appkit/ProcessRegistry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

namespace platform {

class Desktop;
class RunningApplication;
class SimulatedApplication;

class RunningApplicationRegistry {
public:
    // This process; it enters the registry of our processes when it belongs to a bundle.
    static std::shared_ptr<RunningApplication> current();
    // This process's registry entry as it joined; none when it could not join.
    static std::optional<BundleProcess> ownProcess();
    // A checked member of the registry of our processes.
    static std::shared_ptr<RunningApplication> forRegisteredProcess(const ProcessRegistry::Member& member);
    // A process of ours that has ended already (a launcher that died before this process could
    // look): it reports its end on a later main-queue turn, as a watched process would.
    static std::shared_ptr<RunningApplication> forEndedProcess(pid_t pid, const std::string& bundleIdentifier,
                                                               std::uint64_t startTime);
    // One of the desktop's applications.
    static std::shared_ptr<RunningApplication> forDesktopApplication(const SimulatedApplication& application);
    // A child this process just started; it enters the registry (before it gets there itself,
    // so that it is found at once) and is reaped and taken out when it ends.
    static std::shared_ptr<RunningApplication> forLaunchedChild(pid_t pid, std::optional<std::string> bundleIdentifier,
                                                                const std::string& bundlePath);

private:
    // Turns the desktop's application ends into isTerminated changes.
    static void observeDesktop(const std::shared_ptr<Desktop>& desktop);
    // Marks the application terminated on a later main-queue turn.
    static void reportEnded(const std::weak_ptr<RunningApplication>& application);
};

} // namespace platform

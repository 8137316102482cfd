#pragma once
// Finds or starts the observer process that watches the main instance. Main thread.
#include <cstdint>
#include <memory>
#include <optional>

namespace platform {
class RunningApplication;
}

namespace velmora {

class ObserverApplicationManagerProtocol {
public:
    virtual ~ObserverApplicationManagerProtocol() = default;
    ObserverApplicationManagerProtocol(const ObserverApplicationManagerProtocol&) = delete;
    ObserverApplicationManagerProtocol& operator=(const ObserverApplicationManagerProtocol&) = delete;

    // The identifier given with "--observerPid=", read from the arguments on every call.
    virtual std::optional<std::int32_t> observerApplicationSourcePid() const = 0;
    // The running instance of this bundle with that identifier, or null.
    virtual std::shared_ptr<platform::RunningApplication> findObserverApplication(std::int32_t withPid) const = 0;
    // Starts a new hidden instance in observer mode; null when the launch failed.
    virtual std::shared_ptr<platform::RunningApplication> launchObserverApplication() const = 0;

    // The observer named on the command line when it runs, else the lone observer this main
    // instance took as its own at launch (one whose main instance is gone) when it still runs,
    // else a newly launched one.
    std::shared_ptr<platform::RunningApplication> requestObserverApplication() const;

protected:
    ObserverApplicationManagerProtocol() = default;
};

} // namespace velmora

#pragma once
// Another application on the desktop (not of our process): its process identifier, bundle
// identifier and name, whether it still runs, its scripting model (none for applications without
// scripting) and how it reacts to input while it is the active application. Simulated process
// identifiers lie above the kernel's largest real one, so they never name a real process.
// Any thread.
#include "platform/desktop/InputEvent.h"
#include "platform/desktop/ScriptingModel.h"

#include <sys/types.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace platform {

class Desktop;

class SimulatedApplication : public std::enable_shared_from_this<SimulatedApplication> {
public:
    // pid 0: the desktop assigns one when the application is added.
    SimulatedApplication(std::string bundleIdentifier, std::string name, pid_t pid = 0);
    virtual ~SimulatedApplication() = default;
    SimulatedApplication(const SimulatedApplication&) = delete;
    SimulatedApplication& operator=(const SimulatedApplication&) = delete;

    pid_t processIdentifier() const { return pid_.load(); }
    const std::string& bundleIdentifier() const { return bundleIdentifier_; }
    const std::string& name() const { return name_; }
    // The category of its trace lines: "keynote", "powerpoint", else the lower-cased name.
    const std::string& traceCategory() const { return traceCategory_; }

    bool isTerminated() const { return terminated_.load(); }
    bool isActive() const;
    // Makes it the active application. False once terminated or while not on a desktop.
    bool activate();
    // Quits: its windows close, it leaves the desktop's running applications. Traced once.
    void terminate();

    // Its scripting model; null for an application without scripting.
    virtual std::shared_ptr<ScriptingModel> scriptingModel() { return nullptr; }
    // A key or click that reached it (it was active, or a click hit one of its windows).
    virtual void handleInput(const InputEvent& event);

    // The desktop it runs on; null before it is added and after that desktop ended.
    std::shared_ptr<Desktop> desktop() const;

protected:
    // After it joined a desktop (place windows here).
    virtual void didLaunch() {}
    // After it was marked terminated, before the desktop is told (close windows here).
    virtual void willTerminate() {}
    // Writes a trace line in its own category.
    void trace(const std::string& text) const;

private:
    friend class Desktop;
    void attach(const std::shared_ptr<Desktop>& desktop, pid_t pid);

    const std::string bundleIdentifier_;
    const std::string name_;
    const std::string traceCategory_;
    std::atomic<pid_t> pid_;
    std::atomic<bool> terminated_{false};
    mutable std::mutex desktopMutex_;
    std::weak_ptr<Desktop> desktop_;
};

} // namespace platform

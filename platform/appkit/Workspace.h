#pragma once
// Launching applications and opening URLs. Application bundles are started as real processes
// (posix_spawn of Contents/MacOS/<CFBundleExecutable>, in a session of their own, with this
// process's environment naming it as the launcher: LaunchTurn::launcherVariable); URLs open in
// the desktop's browser. Main thread.
#include "platform/foundation/Error.h"
#include "platform/foundation/Url.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class RunningApplication;

class Workspace {
public:
    struct LaunchOptions {
        bool async = false;        // return without waiting for the launch to finish
        bool hide = false;         // start without activating or showing windows
        bool newInstance = false;  // start another instance even when one runs
    };

    Workspace() = default;
    virtual ~Workspace() = default;
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    // The process's workspace; never destroyed.
    static Workspace& shared();

    // Starts the application bundle at `bundleURL` (a file URL of an X.app directory) with
    // `arguments` after the program path. Without newInstance a running instance of the same
    // bundle identifier is returned instead (activated unless hide). Null with `error` filled
    // when the bundle or its executable is missing or the process cannot be started.
    virtual std::shared_ptr<RunningApplication> launchApplication(const Url& bundleURL, LaunchOptions options,
                                                                  const std::vector<std::string>& arguments,
                                                                  std::optional<Error>* error = nullptr);

    // Shows an http or https URL in the desktop's browser; false for any other scheme.
    virtual bool open(const Url& url);
};

} // namespace platform

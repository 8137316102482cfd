#pragma once
// The scripting bridge's application object for a running process. Any thread.
#include "platform/scripting/ScriptingObject.h"

#include <sys/types.h>

namespace platform {

class ScriptingApplication : public ScriptingObject {
public:
    // None when no process with that identifier runs or it offers no scripting.
    static std::shared_ptr<ScriptingApplication> withProcessIdentifier(pid_t pid);

    // Sent without a responds-to test, as the bridge's own members.
    virtual void activate() = 0;
    virtual bool isRunning() const = 0;

protected:
    ScriptingApplication() = default;
};

} // namespace platform

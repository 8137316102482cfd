/*
 * Looks up the process on the current desktop and wraps it in a scripting application that is
 * backed by the process's scripting model.
 */
#include "platform/scripting/ScriptingApplication.h"

#include "platform/desktop/Desktop.h"
#include "platform/scripting/SimulatedScriptingObject.h"

namespace platform {

std::shared_ptr<ScriptingApplication> ScriptingApplication::withProcessIdentifier(pid_t pid) {
    auto desktop = Desktop::current();
    auto application = desktop ? desktop->application(pid) : nullptr;
    // A missing desktop, an unknown process or a process without a scripting model each give null.
    if (!application || !application->scriptingModel()) return nullptr;
    return std::make_shared<SimulatedScriptingApplication>(std::move(application));
}

}  // namespace platform

#pragma once
// Reads of scripting-bridge values the way the presentation sources rely on them. Callers make
// the responds-to test themselves, before these reads.
#include "platform/scripting/ScriptingApplication.h"
#include "platform/scripting/ScriptingObject.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>

namespace velmora {

// Opens the scripting application object of a process; null when there is none.
using ScriptingApplicationOpener = std::function<std::shared_ptr<platform::ScriptingApplication>(pid_t)>;

// The bridge's own opener.
ScriptingApplicationOpener defaultScriptingApplicationOpener();

// A text property; an absent value reads as the empty text.
std::string readText(const platform::ScriptingObject& object, const std::string& member);
// A Boolean property; an absent value reads as false.
bool readBoolean(const platform::ScriptingObject& object, const std::string& member);
// An integer property; an absent value reads as 0.
std::int64_t readInteger(const platform::ScriptingObject& object, const std::string& member);

} // namespace velmora

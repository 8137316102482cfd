#pragma once
// Problems the foundation finds in outside input it cannot refuse to the caller (an unreadable
// settings file read as empty, a settings path that is no regular file). The foundation sits
// below the logging facility, so it reports through this hook: whoever owns the application's
// log installs a handler that forwards to it (as a warning). Without a handler each record is
// one line on stderr. Records are rare by construction (each problem once), never per tick.
// Any thread; the handler is called without any foundation lock held.
#include <functional>
#include <string>

namespace platform {

using DiagnosticHandler = std::function<void(const std::string& message)>;

// Installs (or, with an empty function, removes) the process's handler.
void setDiagnosticHandler(DiagnosticHandler handler);
// Hands `message` to the handler, or writes it to stderr when there is none.
void reportDiagnostic(const std::string& message);

} // namespace platform

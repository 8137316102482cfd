#pragma once
// Problems the platform layer finds in outside input it cannot refuse to the caller (an unreadable
// settings file read as empty, a settings path that is no regular file, a registry of running
// instances that cannot be trusted). The layer sits below the logging facility, so it reports
// through this hook: whoever owns the application's log installs a handler that forwards to it
// (as a warning), under the label of the part that found the problem. Without a handler each
// record is one line on stderr, "<label>:<tab><message>". Records are rare by construction (each
// problem once), never per tick. Any thread; the handler is called without any foundation lock
// held.
#include <functional>
#include <string>

namespace platform {

using DiagnosticHandler = std::function<void(const std::string& message)>;
using LabelledDiagnosticHandler = std::function<void(const std::string& label, const std::string& message)>;

// The settings store's label.
inline constexpr const char* userDefaultsDiagnosticLabel = "UserDefaults";

// Installs (or, with an empty function, removes) the process's handler; a plain handler is given
// the message alone, whatever its label.
void setDiagnosticHandler(DiagnosticHandler handler);
void setLabelledDiagnosticHandler(LabelledDiagnosticHandler handler);
// Hands `message` to the handler, or writes it to stderr when there is none.
void reportDiagnostic(const std::string& label, const std::string& message);

} // namespace platform

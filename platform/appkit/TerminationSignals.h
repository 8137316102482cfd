#pragma once
// Turns SIGTERM and SIGINT into a call on an ordinary thread: the signal handler only writes a
// byte to a pipe (async-signal-safe), and a thread of its own reads it and calls the handler.
// Internal to platform/appkit. Any thread.
#include <functional>

namespace platform {

// Installs the signal handlers once; later calls only replace the callback.
void installTerminationSignals(std::function<void(int signalNumber)> onSignal);

} // namespace platform

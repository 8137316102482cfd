#pragma once
// SIGTERM and SIGINT taken by one thread of their own. installTerminationSignals() blocks both in
// the calling thread (the main thread, before the application starts any thread of its own, so
// every later thread inherits the block; dispatch workers block them whenever they start) and
// starts a thread that takes them with sigwaitinfo. No thread can swallow one, and no handler runs
// in the middle of other code (sanitizers defer handlers, which could leave a signal unhandled
// for good). A process that never installs keeps the default behaviour, and so do the children
// it spawns.
// The first signal goes to the callback, on the signal thread; any later one ends the process at
// once, as the signal's default action does.
// Internal to platform/appkit. Any thread.
#include <functional>

namespace platform {

// Installs the callback (replacing an earlier one) and starts afresh: the next signal goes to it.
// Blocks the signals in the calling thread.
void installTerminationSignals(std::function<void(int signalNumber)> onSignal);

// Blocks SIGTERM and SIGINT in the calling thread; threads it starts later inherit the block.
void blockTerminationSignals();

} // namespace platform

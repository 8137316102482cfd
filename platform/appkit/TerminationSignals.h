#pragma once
// SIGTERM and SIGINT taken by one thread of their own. installTerminationSignals() blocks both in
// the calling thread (the main thread, before the application starts any thread of its own, so
// every later thread inherits the block; dispatch workers block them whenever they start) and
// starts a thread that takes them with sigwaitinfo. No thread can swallow one, and no handler runs
// in the middle of other code (sanitizers defer handlers, which could leave a signal unhandled
// for good). A process that never installs keeps the default behaviour, and so do the children
// it spawns.
// The first signal goes to the callback, on the signal thread: it starts the quit. Later signals
// (timeout, a session manager and a second Ctrl-C all send more than one, moments apart) never cut
// that quit short: they give it until the grace has passed since the first signal. A quit still
// under way then is stuck; the ending hook runs on the signal thread and the process ends by the
// signal. The hook is what a quit must do before the process goes (end the processes that would
// take the end for a crash); the main thread may be what is stuck, so it must not wait for it.
// Internal to platform/appkit. Any thread.
#include <chrono>
#include <functional>

namespace platform {

inline constexpr std::chrono::milliseconds defaultQuitGrace{5000};

// Installs the callback (replacing an earlier one) and starts afresh: the next signal goes to it.
// Blocks the signals in the calling thread. `grace` is for tests; the ending hook is kept.
void installTerminationSignals(std::function<void(int signalNumber)> onSignal,
                               std::chrono::milliseconds grace = defaultQuitGrace);

// Replaces what runs before a stuck quit ends the process; null: nothing.
void setTerminationEndingHook(std::function<void()> hook);

// Blocks SIGTERM and SIGINT in the calling thread; threads it starts later inherit the block.
void blockTerminationSignals();

} // namespace platform

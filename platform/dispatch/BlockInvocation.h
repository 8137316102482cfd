#pragma once
// Where every dispatched block runs. An exception that escapes a block never unwinds into the
// queue's machinery: it goes to the escaped-exception handler (foundation installs the process's
// uncaught-exception handling there), and the queue goes on with its next block if the handler
// returns. Without a handler the exception ends the process, as any uncaught exception does.
// Internal to platform/dispatch. Any thread.
#include "platform/dispatch/DispatchQueue.h"

#include <exception>

namespace platform::dispatch {

using EscapedExceptionHandler = void (*)(std::exception_ptr exception);

// Installs (or, with nullptr, removes) the handler. Set before any block can throw; any thread.
void setEscapedExceptionHandler(EscapedExceptionHandler handler);

// Runs the block; an exception it lets escape goes to the handler.
void runBlock(const DispatchWork& work);

} // namespace platform::dispatch

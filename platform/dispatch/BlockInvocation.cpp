#include "platform/dispatch/BlockInvocation.h"

#include <atomic>

namespace platform::dispatch {

namespace {
// Constant-initialised, so installing it from another library's start-up code is never too early.
std::atomic<EscapedExceptionHandler> escapedExceptionHandler{nullptr};
} // namespace

void setEscapedExceptionHandler(EscapedExceptionHandler handler) {
    escapedExceptionHandler.store(handler, std::memory_order_release);
}

void runBlock(const DispatchWork& work) {
    try {
        work();
    } catch (...) {
        const auto handler = escapedExceptionHandler.load(std::memory_order_acquire);
        if (!handler) std::terminate();
        handler(std::current_exception());
    }
}

} // namespace platform::dispatch

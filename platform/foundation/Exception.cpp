#include "platform/foundation/Exception.h"

#include "platform/dispatch/BlockInvocation.h"
#include "platform/foundation/UserDefaults.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <typeinfo>

namespace platform {

namespace {

struct HandlerSlot {
    std::mutex mutex;
    UncaughtExceptionHandler handler;
};

HandlerSlot& slot() {
    static auto* instance = new HandlerSlot; // never destroyed: threads may still report at exit
    return *instance;
}

Exception asException(const std::exception_ptr& escaped) {
    try {
        std::rethrow_exception(escaped);
    } catch (const Exception& exception) {
        return exception;
    } catch (const std::exception& exception) {
        return Exception(typeName(typeid(exception)), exception.what());
    } catch (...) {
        return Exception("UnknownException", "an exception of unknown type");
    }
}

void handleEscapedBlockException(std::exception_ptr exception) { handleUncaughtException(std::move(exception)); }

// Blocks on every queue report through us from the start, whoever installs a handler when.
[[maybe_unused]] const bool wiredToDispatch =
    (dispatch::setEscapedExceptionHandler(&handleEscapedBlockException), true);

} // namespace

Exception::Exception(std::string name, std::string reason, Dictionary userInfo)
    : name_(std::move(name)), reason_(std::move(reason)), userInfo_(std::move(userInfo)) {}

void setUncaughtExceptionHandler(UncaughtExceptionHandler handler) {
    std::lock_guard lock(slot().mutex);
    slot().handler = std::move(handler);
}

UncaughtExceptionHandler uncaughtExceptionHandler() {
    std::lock_guard lock(slot().mutex);
    return slot().handler;
}

bool crashesOnExceptions() {
    return UserDefaults::standard()->boolForKey("NSApplicationCrashOnExceptions").value_or(true);
}

void handleUncaughtException(std::exception_ptr exception, std::optional<bool> crashOnExceptions) {
    if (!exception) return;
    const Exception uncaught = asException(exception);
    if (auto handler = uncaughtExceptionHandler()) handler(uncaught);
    if (crashOnExceptions.value_or(crashesOnExceptions())) {
        std::fprintf(stderr, "*** Terminating app due to uncaught exception '%s', reason: '%s'\n",
                     uncaught.name().c_str(), uncaught.reason().c_str());
        std::fflush(nullptr);
        // Terminating with the exception current lets a crash handler record what it was.
        try {
            std::rethrow_exception(exception);
        } catch (...) {
            std::terminate();
        }
    }
    std::fprintf(stderr, "*** Uncaught exception '%s' ignored, reason: '%s'\n", uncaught.name().c_str(),
                 uncaught.reason().c_str());
}

} // namespace platform

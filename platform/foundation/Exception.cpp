#include "platform/foundation/Exception.h"

#include <mutex>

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

} // namespace platform

#include "platform/foundation/Diagnostics.h"

#include <cstdio>
#include <memory>
#include <mutex>

namespace platform {

namespace {

struct HandlerSlot {
    std::mutex mutex;
    std::shared_ptr<const DiagnosticHandler> handler;
};

HandlerSlot& slot() {
    static auto* slot = new HandlerSlot; // never destroyed: reports may come at exit
    return *slot;
}

} // namespace

void setDiagnosticHandler(DiagnosticHandler handler) {
    auto installed = handler ? std::make_shared<const DiagnosticHandler>(std::move(handler)) : nullptr;
    std::lock_guard lock(slot().mutex);
    slot().handler = std::move(installed);
}

void reportDiagnostic(const std::string& message) {
    std::shared_ptr<const DiagnosticHandler> handler;
    {
        std::lock_guard lock(slot().mutex);
        handler = slot().handler;
    }
    if (handler) {
        (*handler)(message);
        return;
    }
    std::fprintf(stderr, "%s\n", message.c_str());
}

} // namespace platform

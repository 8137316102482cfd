#include "platform/foundation/Diagnostics.h"

#include <cstdio>
#include <memory>
#include <mutex>

namespace platform {

namespace {

struct HandlerSlot {
    std::mutex mutex;
    std::shared_ptr<const LabelledDiagnosticHandler> handler;
};

HandlerSlot& slot() {
    static auto* slot = new HandlerSlot; // never destroyed: reports may come at exit
    return *slot;
}

} // namespace

void setLabelledDiagnosticHandler(LabelledDiagnosticHandler handler) {
    auto installed = handler ? std::make_shared<const LabelledDiagnosticHandler>(std::move(handler)) : nullptr;
    std::lock_guard lock(slot().mutex);
    slot().handler = std::move(installed);
}

void setDiagnosticHandler(DiagnosticHandler handler) {
    if (!handler) {
        setLabelledDiagnosticHandler({});
        return;
    }
    setLabelledDiagnosticHandler(LabelledDiagnosticHandler(
        [plain = std::move(handler)](const std::string&, const std::string& message) { plain(message); }));
}

void reportDiagnostic(const std::string& label, const std::string& message) {
    std::shared_ptr<const LabelledDiagnosticHandler> handler;
    {
        std::lock_guard lock(slot().mutex);
        handler = slot().handler;
    }
    if (handler) {
        (*handler)(label, message);
        return;
    }
    // As the log would show it: before the log exists (a launch's first moments) too.
    std::fprintf(stderr, "%s:\t%s\n", label.c_str(), message.c_str());
}

} // namespace platform

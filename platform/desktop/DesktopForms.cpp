/*
 * Forwards form actions to the installed handler and traces each one by kind and description. The
 * handler's shared pointer is copied under the lock and called outside it, so a handler that
 * replaces itself does not free the function it is running.
 */
#include "platform/desktop/DesktopForms.h"

#include "platform/desktop/Trace.h"

namespace platform {

namespace {

// The trace name of each action kind; "?" covers a value outside the listed enumerators.
const char* actionName(FormAction::Kind kind) {
    switch (kind) {
    case FormAction::Kind::typeText: return "typeText";
    case FormAction::Kind::leaveField: return "leaveField";
    case FormAction::Kind::choosePopUpItem: return "choosePopUpItem";
    case FormAction::Kind::pressButton: return "pressButton";
    }
    return "?";
}

} // namespace

void DesktopForms::setHandler(Handler handler) {
    std::lock_guard lock(mutex_);
    // An empty function is stored as null, so perform treats it as no handler.
    handler_ = handler ? std::make_shared<const Handler>(std::move(handler)) : nullptr;
}

bool DesktopForms::hasHandler() const {
    std::lock_guard lock(mutex_);
    return handler_ != nullptr;
}

bool DesktopForms::perform(const FormAction& action) {
    std::shared_ptr<const Handler> handler;
    {
        std::lock_guard lock(mutex_);
        handler = handler_;
    }
    const std::string what = std::string(actionName(action.kind)) + " " + action.description();
    Trace::shared().emit("form", what);
    const bool done = handler && (*handler)(action);
    // Both a missing handler and one returning false add the "nothing to" trace.
    if (!done) Trace::shared().emit("form", "nothing to " + what);
    return done;
}

} // namespace platform

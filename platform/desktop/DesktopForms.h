#pragma once
// The scenario's hands on our own windows' controls: typing, leaving a field, choosing a pop-up
// item, pressing a button (FormAction). appkit installs the handler that finds the element among
// the visible windows; each action is traced ("form: typeText email \"...\""), and one that finds
// nothing to act on is traced as such. Main thread (the timeline's actions run there).
#include "platform/desktop/FormAction.h"

#include <functional>
#include <memory>
#include <mutex>

namespace platform {

class DesktopForms {
public:
    // True when the element was found and took the action.
    using Handler = std::function<bool(const FormAction& action)>;

    void setHandler(Handler handler);
    bool hasHandler() const;
    // False (traced) without a handler or when the handler found nothing to act on.
    bool perform(const FormAction& action);

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const Handler> handler_;
};

} // namespace platform

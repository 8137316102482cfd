#pragma once
// What the crash-mode form asks of the observer process: relaunch the main application, or end
// every instance. The observer-mode object implements it; the form reaches it through
// FeedbackEnvironment, so the form does not depend on how observer mode is built. Main thread.
#include "platform/foundation/Object.h"

#include <memory>

namespace velmora {

class FeedbackRecoveryProtocol {
public:
    virtual ~FeedbackRecoveryProtocol() = default;

    // Whether a main instance runs and is watched once the request is done: false when the
    // launch failed, so the form can say so and offer it again.
    virtual bool relaunchApplication(const std::shared_ptr<platform::Object>& sender) = 0;
    virtual void quit(const std::shared_ptr<platform::Object>& sender) = 0;
};

} // namespace velmora

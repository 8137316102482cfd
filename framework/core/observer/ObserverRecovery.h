#pragma once
// What the crash-mode feedback form reaches in the observer process: its relaunch and quit go to
// the observer-mode object of the moment (ObserverApp::shared()), passing the sender on; with no
// such object they do nothing (and no main instance runs). Main thread.
#include "framework/interface/feedback/FeedbackRecoveryProtocol.h"

namespace velmora {

class ObserverRecovery final : public FeedbackRecoveryProtocol {
public:
    // Makes the form's recovery this one; done once observer mode has started.
    static void install();

    bool relaunchApplication(const std::shared_ptr<platform::Object>& sender) override;
    void quit(const std::shared_ptr<platform::Object>& sender) override;
};

} // namespace velmora

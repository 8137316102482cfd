#pragma once
// Where the feedback form finds the application object and, in the observer process, the
// observer-mode object. By default the application is Application::shared() and there is no
// observer-mode object; observer mode installs a recovery provider when it starts, and tests
// install their own doubles. Providers are called on the main thread, on every use, so they
// may answer null. Setting them: any thread.
#include <functional>
#include <memory>

namespace velmora {

class BaseAppProtocol;
class FeedbackRecoveryProtocol;

struct FeedbackEnvironment {
    FeedbackEnvironment() = delete;

    using ApplicationProvider = std::function<std::shared_ptr<BaseAppProtocol>()>;
    using RecoveryProvider = std::function<std::shared_ptr<FeedbackRecoveryProtocol>()>;

    static std::shared_ptr<BaseAppProtocol> application();
    static std::shared_ptr<FeedbackRecoveryProtocol> recovery();

    // Null restores Application::shared().
    static void setApplicationProvider(ApplicationProvider provider);
    // Null: no observer-mode object (the crash-mode buttons only close the window).
    static void setRecoveryProvider(RecoveryProvider provider);
};

} // namespace velmora

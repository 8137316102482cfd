#pragma once
// What the application asks its delegate. Main thread only.
#include <memory>

namespace platform {

class Application;

enum class ApplicationTerminateReply : int { terminateCancel = 0, terminateNow = 1, terminateLater = 2 };

class ApplicationDelegate {
public:
    ApplicationDelegate() = default;
    virtual ~ApplicationDelegate() = default;
    ApplicationDelegate(const ApplicationDelegate&) = delete;
    ApplicationDelegate& operator=(const ApplicationDelegate&) = delete;

    // Asked by Application::terminate() before anything happens. terminateLater defers the answer
    // to Application::replyToApplicationShouldTerminate(). The default terminates now.
    virtual ApplicationTerminateReply applicationShouldTerminate(const std::shared_ptr<Application>& sender);
};

} // namespace platform

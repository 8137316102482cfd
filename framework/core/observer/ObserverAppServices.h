#pragma once
// The collaborators of the observer process's application object: its logger, error handler and
// helpdesk client, and the three ways it reaches outside the process (opening the crash-mode
// form, launching the main application, listing the other instances of our bundle). Tests
// replace the outside ones. Main thread.
#include "platform/foundation/Error.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class RunningApplication;
class WindowController;
}

namespace velmora {

class ErrorHandlerProtocol;
class FeedbackTicketHandlerProtocol;
class LoggerProtocol;

struct ObserverAppServices {
    using OpenCrashForm = std::function<std::shared_ptr<platform::WindowController>()>;
    // Null with `error` filled when the launch failed.
    using LaunchMainApplication = std::function<std::shared_ptr<platform::RunningApplication>(
        const std::vector<std::string>& arguments, std::optional<platform::Error>* error)>;
    using OtherInstances = std::function<std::vector<std::shared_ptr<platform::RunningApplication>>()>;

    std::shared_ptr<LoggerProtocol> logger;
    std::shared_ptr<ErrorHandlerProtocol> errorHandler;
    std::shared_ptr<FeedbackTicketHandlerProtocol> feedbackHandler;
    OpenCrashForm openCrashForm;
    LaunchMainApplication launchMainApplication;
    OtherInstances otherInstances;

    // The real ones, built in this order: the logger, the error handler (which starts the
    // monitoring services in this process), the helpdesk client over the bundle's settings.
    static ObserverAppServices standard();
};

} // namespace velmora

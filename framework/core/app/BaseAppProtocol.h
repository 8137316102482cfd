#pragma once
// What both application objects (the main instance's and the observer process's) offer to code
// that runs in either process. Called on the main thread unless a member says otherwise.
#include "framework/presentation/model/SlideSourceDetails.h"
#include "platform/foundation/Object.h"

#include <memory>
#include <vector>

namespace velmora {

class ErrorHandlerProtocol;
class FeedbackTicketHandlerProtocol;
class LoggerProtocol;

class BaseAppProtocol {
public:
    virtual ~BaseAppProtocol() = default;
    BaseAppProtocol(const BaseAppProtocol&) = delete;
    BaseAppProtocol& operator=(const BaseAppProtocol&) = delete;

    // The helpdesk client; null when there is none. Any thread.
    virtual std::shared_ptr<FeedbackTicketHandlerProtocol> feedbackHandler() const = 0;
    // Any thread.
    virtual std::shared_ptr<LoggerProtocol> logger() const = 0;
    // Any thread.
    virtual std::shared_ptr<ErrorHandlerProtocol> errorHandler() const = 0;
    // The presentation applications seen so far, from the "sources" setting.
    virtual std::vector<std::shared_ptr<const SlideSourceDetailsProtocol>> slideSourceDetails() const = 0;
    // Ends the application; sender may be null.
    virtual void quit(std::shared_ptr<platform::Object> sender) = 0;

protected:
    BaseAppProtocol() = default;
};

} // namespace velmora

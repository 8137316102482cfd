#pragma once
// Whether the application object still runs or has begun to quit, and on whose request.
#include "platform/foundation/Object.h"

#include <memory>

namespace velmora {

class ApplicationStatus {
public:
    static ApplicationStatus active() { return ApplicationStatus(false, nullptr); }
    static ApplicationStatus isTerminating(std::shared_ptr<platform::Object> fromSender) {
        return ApplicationStatus(true, std::move(fromSender));
    }

    bool isTerminating() const { return terminating_; }
    bool isActive() const { return !terminating_; }
    // The sender of the quit request; null when none was given or while active.
    const std::shared_ptr<platform::Object>& sender() const { return sender_; }

private:
    ApplicationStatus(bool terminating, std::shared_ptr<platform::Object> sender)
        : terminating_(terminating), sender_(std::move(sender)) {}

    bool terminating_;
    std::shared_ptr<platform::Object> sender_;
};

} // namespace velmora

#pragma once
// Sends feedback tickets to the helpdesk.
#include "framework/core/errors/Result.h"
#include "framework/interface/helpdesk/FeedbackTicketProtocol.h"
#include "framework/interface/helpdesk/FeedbackTicketRequestProtocol.h"
#include "framework/interface/helpdesk/FeedbackTicketResultProtocol.h"

#include <functional>
#include <memory>

namespace velmora {

class FeedbackTicketHandlerProtocol {
public:
    using Completion = std::function<void(Result<std::shared_ptr<FeedbackTicketResultProtocol>>)>;

    FeedbackTicketHandlerProtocol() = default;
    FeedbackTicketHandlerProtocol(const FeedbackTicketHandlerProtocol&) = delete;
    FeedbackTicketHandlerProtocol& operator=(const FeedbackTicketHandlerProtocol&) = delete;
    virtual ~FeedbackTicketHandlerProtocol() = default;

    // Throws a platform::Error, with no request made and no completion ever, when the ticket is
    // not one this handler can send. Otherwise `completion` runs exactly once, later, on the URL
    // session's delegate queue (never the caller's stack). Any thread.
    virtual std::shared_ptr<FeedbackTicketRequestProtocol> post(const FeedbackTicketProtocol& ticket,
                                                                Completion completion) = 0;
};

} // namespace velmora

#pragma once
// The helpdesk client: one ticket, one POST of its JSON to the account's "/api/v2/tickets" with
// Basic credentials; the outcome arrives through the completion on the URL session's delegate
// queue. Immutable after construction, so one client serves concurrent posts from any thread.
//
// A post that could not be sent safely makes no request and completes on the error side: a ticket
// that cannot be encoded, an empty API key, or a host that is not https (plain http is allowed for
// loopback only). Redirects are never followed, so the credentials reach no other host. The client
// reports nothing itself: every failure reaches the completion, and the caller reports it.
#include "framework/interface/helpdesk/FeedbackTicketHandlerProtocol.h"
#include "framework/interface/helpdesk/HelpdeskSettings.h"
#include "framework/interface/helpdesk/JsonEncoder.h"
#include "platform/network/HttpUrlResponse.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class UrlSession;
}

namespace velmora {

class FreshdeskFeedbackHandler final : public FeedbackTicketHandlerProtocol {
public:
    static constexpr const char* ticketsPath = "/api/v2/tickets";

    // A null session stands for the platform's shared one.
    FreshdeskFeedbackHandler(std::shared_ptr<const JsonEncoder> jsonEncoder, HelpdeskSettings settings,
                             std::shared_ptr<platform::UrlSession> session = nullptr);

    // Throws the platform error of VelmoraError::invalidFeedbackTicket for a ticket that is not a
    // FreshdeskFeedbackTicket.
    std::shared_ptr<FeedbackTicketRequestProtocol> post(const FeedbackTicketProtocol& ticket,
                                                        Completion completion) override;

    // What a finished load means: a transport error as it is; with data and an HTTP response,
    // 200 to 299 a result and any other status freshDeskErrorWithStatusCode; else freshDeskError.
    static Result<std::shared_ptr<FeedbackTicketResultProtocol>> outcome(
        const std::optional<std::string>& data, const std::optional<platform::HttpUrlResponse>& response,
        const std::optional<platform::Error>& error);

    const std::shared_ptr<const JsonEncoder> jsonEncoder;

private:
    const HelpdeskSettings settings_;
    const std::shared_ptr<platform::UrlSession> session_;
};

} // namespace velmora

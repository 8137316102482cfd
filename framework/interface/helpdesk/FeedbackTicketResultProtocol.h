#pragma once
// The outcome of a ticket the helpdesk accepted.
namespace velmora {

class FeedbackTicketResultProtocol {
public:
    FeedbackTicketResultProtocol() = default;
    FeedbackTicketResultProtocol(const FeedbackTicketResultProtocol&) = delete;
    FeedbackTicketResultProtocol& operator=(const FeedbackTicketResultProtocol&) = delete;
    virtual ~FeedbackTicketResultProtocol() = default;
};

} // namespace velmora

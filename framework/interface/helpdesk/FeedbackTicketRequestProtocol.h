#pragma once
// A running ticket post. cancel() may be called from any thread, any number of times; the
// post's completion still runs exactly once.
namespace velmora {

class FeedbackTicketRequestProtocol {
public:
    FeedbackTicketRequestProtocol() = default;
    FeedbackTicketRequestProtocol(const FeedbackTicketRequestProtocol&) = delete;
    FeedbackTicketRequestProtocol& operator=(const FeedbackTicketRequestProtocol&) = delete;
    virtual ~FeedbackTicketRequestProtocol() = default;

    virtual void cancel() = 0;
};

} // namespace velmora

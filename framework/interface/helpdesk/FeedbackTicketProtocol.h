#pragma once
// A helpdesk ticket: whatever it holds, it can be written as JSON (and its concrete type read
// back from JSON).
#include "platform/foundation/Value.h"

namespace velmora {

class FeedbackTicketProtocol {
public:
    virtual ~FeedbackTicketProtocol() = default;

    // The JSON object, members in the order they are written. Texts are kept as given; a text
    // that is not valid UTF-8 makes the encoder fail, not this call.
    virtual platform::Dictionary jsonValue() const = 0;

protected:
    // Tickets are values; copies go through the concrete type only.
    FeedbackTicketProtocol() = default;
    FeedbackTicketProtocol(const FeedbackTicketProtocol&) = default;
    FeedbackTicketProtocol& operator=(const FeedbackTicketProtocol&) = default;
};

} // namespace velmora

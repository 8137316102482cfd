#pragma once
// Writes tickets as JSON text. Default settings: compact, members in the ticket's own order.
// Holds only its settings; any thread.
#include "framework/core/errors/Result.h"
#include "framework/interface/helpdesk/FeedbackTicketProtocol.h"

#include <string>

namespace velmora {

class JsonEncoder {
public:
    struct OutputFormatting {
        bool prettyPrinted = false;
        bool sortedKeys = false;
    };

    JsonEncoder() = default;
    explicit JsonEncoder(OutputFormatting formatting) : outputFormatting(formatting) {}

    // An error value (domain NSCocoaErrorDomain, code 4866) for a ticket that cannot be written,
    // e.g. a text that is not valid UTF-8; its description never quotes the ticket.
    Result<std::string> encode(const FeedbackTicketProtocol& value) const;

    const OutputFormatting outputFormatting{};
};

} // namespace velmora

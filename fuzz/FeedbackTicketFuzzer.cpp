// Fuzzes helpdesk ticket JSON. A ticket that decodes must encode (its texts came from valid JSON,
// so they are valid UTF-8), carry the fixed defaults whatever the input said, and decode again
// to the same texts and details; the encoded text is compact, in the ticket's member order.
#include "fuzz/FuzzRequire.h"
#include "framework/interface/helpdesk/FreshdeskFeedbackTicket.h"
#include "framework/interface/helpdesk/JsonEncoder.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using fuzzing::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto ticket = velmora::FreshdeskFeedbackTicket::decode(text);
    if (!ticket) return 0;
    static const velmora::JsonEncoder encoder;
    const auto encoded = encoder.encode(*ticket);
    require(encoded.resultValue() != nullptr, "a decoded ticket encodes");
    const std::string& json = *encoded.resultValue();
    require(json.rfind("{\"description\":", 0) == 0, "description comes first");
    require(json.find("\"product_id\":5000008094,\"priority\":1,\"status\":2,\"source\":2,"
                      "\"type\":\"Mac App Feedback\",\"custom_fields\":{") != std::string::npos,
            "the defaults are written in order");
    const auto again = velmora::FreshdeskFeedbackTicket::decode(json);
    require(again.has_value(), "an encoded ticket decodes");
    require(again->description == ticket->description && again->subject == ticket->subject &&
                again->email == ticket->email,
            "texts survive a round trip");
    require(again->applicationDetails.presentationApplication == ticket->applicationDetails.presentationApplication &&
                again->applicationDetails.origin == ticket->applicationDetails.origin,
            "custom fields survive a round trip");
    const auto reencoded = encoder.encode(*again);
    require(reencoded.resultValue() && *reencoded.resultValue() == json, "encoding again gives the same text");
    return 0;
}

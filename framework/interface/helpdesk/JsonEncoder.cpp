#include "framework/interface/helpdesk/JsonEncoder.h"

namespace velmora {

namespace {

constexpr const char* cocoaErrorDomain = "NSCocoaErrorDomain";
constexpr std::int64_t coderInvalidValueError = 4866;

} // namespace

Result<std::string> JsonEncoder::encode(const FeedbackTicketProtocol& value) const {
    const int indent = outputFormatting.prettyPrinted ? 2 : -1;
    try {
        const auto json = value.jsonValue();
        // The strict handler refuses invalid UTF-8 instead of sending mangled text.
        std::string text = outputFormatting.sortedKeys ? nlohmann::json(json).dump(indent)
                                                       : json.dump(indent);
        return Result<std::string>::result(std::move(text));
    } catch (const nlohmann::json::exception&) {
        const std::string reason = "The data couldn’t be written because it isn’t in the correct format.";
        return Result<std::string>::error(platform::Error(
            cocoaErrorDomain, coderInvalidValueError,
            {{platform::NSLocalizedDescriptionKey, reason},
             {"NSDebugDescription", std::string("A text of the ticket is not valid UTF-8.")}}));
    }
}

} // namespace velmora

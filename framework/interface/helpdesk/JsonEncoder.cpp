/*
 * Encodes a ticket by passing its `jsonValue` dictionary to the platform JSON writer with this
 * encoder's formatting. On failure it builds its own coder-style error.
 */
#include "framework/interface/helpdesk/JsonEncoder.h"

#include "platform/foundation/JsonSerialization.h"

namespace velmora {

namespace {

constexpr const char* cocoaErrorDomain = "NSCocoaErrorDomain";
constexpr std::int64_t coderInvalidValueError = 4866;

} // namespace

Result<std::string> JsonEncoder::encode(const FeedbackTicketProtocol& value) const {
    platform::JsonSerialization::WritingOptions options;
    options.prettyPrinted = outputFormatting.prettyPrinted;
    options.sortedKeys = outputFormatting.sortedKeys;
    // Only read when `data` returns nothing; it picks which of the two debug descriptions the
    // error gets.
    platform::JsonSerialization::WritingFailure failure{};
    auto text = platform::JsonSerialization::data(platform::Value(value.jsonValue()), options, &failure);
    if (text) return Result<std::string>::result(*std::move(text));
    // Both texts are fixed and never include ticket content, so the error can be shown or logged
    // without exposing what the user wrote.
    const std::string reason = "The data couldn’t be written because it isn’t in the correct format.";
    const std::string debugDescription = failure == platform::JsonSerialization::WritingFailure::malformedText
                                             ? "A text of the ticket is not valid UTF-8."
                                             : "The ticket holds a value that JSON cannot represent.";
    return Result<std::string>::error(platform::Error(
        cocoaErrorDomain, coderInvalidValueError,
        {{platform::NSLocalizedDescriptionKey, reason}, {"NSDebugDescription", debugDescription}}));
}

} // namespace velmora

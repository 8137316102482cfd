/*
 * Gives the user information for the three handled VelmoraError cases. Each adapter first checks
 * the variant's case and returns none for any other case, which lets NSError move on to the next
 * adapter. Matches get a shared description, plus the request details where the case carries them.
 */
#include "framework/core/errors/VelmoraErrorAdapter.h"

namespace velmora {
namespace {

// Description and failure reason carry the same text.
platform::Dictionary describedAs(const char* text) {
    // Both keys get the same text, so either key shows the message.
    platform::Dictionary info;
    info.set(platform::NSLocalizedDescriptionKey, text);
    info.set(platform::NSLocalizedFailureReasonErrorKey, text);
    return info;
}

} // namespace

std::optional<platform::Dictionary> NoResponseFromRequestErrorAdapter::userInfo(const VelmoraError& forError) const {
    // get_if gives null for every other case; that becomes "not handled".
    auto* error = std::get_if<VelmoraError::NoResponseFromRequest>(&forError.value());
    if (!error) return std::nullopt;
    auto info = describedAs("There was no response returned from the request.");
    // The "url" entry is added only when the request has a URL.
    if (error->request.url) info.set("url", error->request.url->absoluteString());
    return info;
}

std::optional<platform::Dictionary> ErrorResponseFromRequestErrorAdapter::userInfo(
    const VelmoraError& forError) const {
    auto* error = std::get_if<VelmoraError::ErrorResponse>(&forError.value());
    if (!error) return std::nullopt;
    auto info = describedAs("There was an error in the response returned from the request.");
    // The HTTP status is kept so a report shows, for example, 404 or 500.
    info.set("statusCode", error->response.statusCode);
    // The request's URL, not the response's: that is what the caller asked for.
    if (error->fromRequest.url) info.set("url", error->fromRequest.url->absoluteString());
    return info;
}

std::optional<platform::Dictionary> NoUpdaterAvailableErrorAdapter::userInfo(const VelmoraError& forError) const {
    // This case has no fields, so only its alternative is checked.
    if (!std::holds_alternative<VelmoraError::NoUpdaterAvailable>(forError.value())) return std::nullopt;
    return describedAs("There was no updater available to the user.");
}

} // namespace velmora

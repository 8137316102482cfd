#pragma once
// The system's own error vocabulary. A plain value, never thrown or reported itself: it leaves
// the process as a platform error made by NSError(velmoraError).
#include "platform/foundation/Error.h"
#include "platform/network/HttpUrlResponse.h"
#include "platform/network/UrlRequest.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace velmora {

class VelmoraErrorAdapter;

class VelmoraError {
public:
    struct NoResponseFromRequest {
        platform::UrlRequest request;
    };
    struct ErrorResponse {
        platform::HttpUrlResponse response;
        platform::UrlRequest fromRequest;
    };
    struct FreshDeskErrorWithStatusCode {
        std::int64_t statusCode;
    };
    struct NoUpdaterAvailable {};
    struct InvalidFeedbackTicket {};
    struct FreshDeskError {};
    struct NoFeedbackHandler {};

    using Case = std::variant<NoResponseFromRequest, ErrorResponse, FreshDeskErrorWithStatusCode, NoUpdaterAvailable,
                              InvalidFeedbackTicket, FreshDeskError, NoFeedbackHandler>;

    static VelmoraError noResponseFromRequest(platform::UrlRequest request) {
        return VelmoraError(NoResponseFromRequest{std::move(request)});
    }
    static VelmoraError errorResponse(platform::HttpUrlResponse response, platform::UrlRequest fromRequest) {
        return VelmoraError(ErrorResponse{std::move(response), std::move(fromRequest)});
    }
    static VelmoraError freshDeskErrorWithStatusCode(std::int64_t statusCode) {
        return VelmoraError(FreshDeskErrorWithStatusCode{statusCode});
    }
    static VelmoraError noUpdaterAvailable() { return VelmoraError(NoUpdaterAvailable{}); }
    static VelmoraError invalidFeedbackTicket() { return VelmoraError(InvalidFeedbackTicket{}); }
    static VelmoraError freshDeskError() { return VelmoraError(FreshDeskError{}); }
    static VelmoraError noFeedbackHandler() { return VelmoraError(NoFeedbackHandler{}); }

    const Case& value() const { return value_; }

    // The main bundle's identifier, read once.
    static const std::optional<std::string>& domain();
    // The registered adapters, in the order they are asked.
    static const std::vector<std::shared_ptr<const VelmoraErrorAdapter>>& adapters();

private:
    explicit VelmoraError(Case value) : value_(std::move(value)) {}
    Case value_;
};

// The platform error for a VelmoraError: the domain, the code and user information of the first
// adapter that handles the case; code 0 without user information when none does.
platform::Error NSError(const VelmoraError& velmoraError);

} // namespace velmora

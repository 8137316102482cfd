#pragma once
// The helpdesk ticket and its JSON form. A creator gives the texts and the application details;
// product, status, priority, source and type are always the defaults, also when decoding JSON
// that says otherwise.
#include "framework/interface/helpdesk/ApplicationDetails.h"
#include "framework/interface/helpdesk/FeedbackTicketProtocol.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

class FreshdeskFeedbackTicket final : public FeedbackTicketProtocol {
public:
    struct DefaultValues {
        std::int64_t status;
        std::int64_t priority;
        std::int64_t source;
        std::string type;
        std::int64_t productId;
    };
    // Made on first use; thread-safe.
    static const DefaultValues& defaultValues();

    FreshdeskFeedbackTicket(std::string description, std::string subject, std::string email,
                            ApplicationDetails applicationDetails);
    FreshdeskFeedbackTicket(const FreshdeskFeedbackTicket&) = default;

    // "description", "subject", "email" (texts), "custom_fields" (an object with the optional
    // text "presentation_application" and "mac_app_feedback_origin", one of the mode texts);
    // every other member is ignored. None for anything else, including text that is not JSON.
    static std::optional<FreshdeskFeedbackTicket> decode(std::string_view json);

    platform::Dictionary jsonValue() const override;

    const std::string description;
    const std::string subject;
    const std::string email;
    const std::int64_t productId;
    const std::int64_t status;
    const std::int64_t priority;
    const std::int64_t source;
    const std::string type;
    const ApplicationDetails applicationDetails;
};

} // namespace velmora

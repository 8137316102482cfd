#pragma once
// What a ticket says about the application: the custom fields of the helpdesk ticket. The two
// version texts are always the running application's.
#include "framework/interface/helpdesk/FeedbackMode.h"

#include <optional>
#include <string>

namespace velmora {

struct ApplicationDetails {
    ApplicationDetails(std::optional<std::string> presentationApplication, FeedbackMode origin);

    const std::optional<std::string> presentationApplication;
    const std::string shortVersion;
    const std::string fullVersion;
    const FeedbackMode origin;
};

} // namespace velmora

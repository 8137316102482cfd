/*
 * Builds a ticket's application details. Both version texts are read from the running
 * application's version at construction.
 */
#include "framework/interface/helpdesk/ApplicationDetails.h"

#include "framework/core/app/VelmoraApp.h"

namespace velmora {

ApplicationDetails::ApplicationDetails(std::optional<std::string> presentationApplication_, FeedbackMode origin_)
    : presentationApplication(std::move(presentationApplication_)), shortVersion(VelmoraApp::version().version()),
      fullVersion(VelmoraApp::version().fullVersion()), origin(origin_) {}

} // namespace velmora

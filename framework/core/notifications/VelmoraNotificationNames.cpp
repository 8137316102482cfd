#include "framework/core/notifications/VelmoraNotificationNames.h"

namespace velmora {

// Leaked so that observers running while the process exits still see valid names.
const std::string& VelmoraNotificationNames::PresentationHelperActiveHasChanged() {
    static const auto* name = new std::string("PresentationHelperActiveHasChanged");
    return *name;
}

const std::string& VelmoraNotificationNames::SlideSourceDetected() {
    static const auto* name = new std::string("SlideSourceDetected");
    return *name;
}

} // namespace velmora

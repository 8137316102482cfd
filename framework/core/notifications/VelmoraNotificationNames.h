#pragma once
// Names of the two in-process notifications on the default notification center.
#include <string>

namespace velmora {

struct VelmoraNotificationNames {
    VelmoraNotificationNames() = delete;

    // Posted by the slide-change monitor when it starts or stops.
    static const std::string& PresentationHelperActiveHasChanged();
    // Posted by the slide-change monitor on every tick that reads a slide with source details.
    static const std::string& SlideSourceDetected();
};

} // namespace velmora

#pragma once
// A resource of the framework bundle that the poll display needs (an interface file, a scene, an
// outlet, the loading page) is missing or of another kind: a fault of the build. Reported once per
// resource through the application's error handler; the caller then opens no window.
#include <string>

namespace velmora {

struct ResourceFault {
    ResourceFault() = delete;

    // Any thread.
    static void reportMissing(const std::string& resource);
};

} // namespace velmora
